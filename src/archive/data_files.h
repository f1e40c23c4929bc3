// The lookup of a data file by its bare name: a loose file first, then the archives ONLY.ONE,
// DATA.ONE, AUDIO.ONE and VIDEO.ONE, last the directory tree below the data folder (the current
// folder, or the one installed with the program). Every reader addresses its data as EntryOffset
// plus its own offsets, so one reader serves a loose file and an archive entry alike.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Where the data of the most recent open lies in the opened file: the entry's offset and size for
// an archive entry, 0 and the file's length for a loose file; both 0 after a failed open. Read
// them directly after the call, before any other data file is opened.
extern uint32_t EntryOffset;
extern uint32_t EntrySize;
// Set by FindFileInTree when it finds the file; cleared by OpenDataFile before a tree search.
extern bool TreeFileFound;

// The folder every lookup reads from: empty for the current folder (the game's way since ever).
// ChooseDataFolder sets it once at start; screen dumps and other writes stay in the current folder.
// The game's names are looked up below it; the folder's own path is used as it is.
extern std::string DataFolder;
// Set by ChooseDataFolder when no folder holds the game's data; the lookup then finds only what
// lies loose in the current folder or in its archives, and never searches its tree.
extern bool DataFolderMissing;
// The folders ChooseDataFolder looked in without finding the data, as the player would write them.
extern std::vector<std::string> FoldersLookedIn;
// When the current folder holds none of the four archives, the data folder installed with the
// program, if one holds any: programFolder/data (a build folder) or
// programFolder/../share/games/trazo (an installed package). Otherwise the current folder, when it
// holds loose files of the game's names; without them DataFolderMissing is set.
void ChooseDataFolder(const std::string& programFolder);
// Each of the four archives in the data folder whose directory does not hold together (a file cut
// short, emptied or overwritten): "DATA.ONE is cut short or damaged: entry count 20 does not fit
// the file", one line each; empty when every archive there is whole. An archive that is not
// there is no fault: the lookup goes on to the next one.
std::vector<std::string> DamagedArchives();
// The data folder as the player would write it (the current folder's full path for "").
std::string DataFolderShown();
// The folder ("" for the current one) holds one of the game's archives or a loose file of one of
// the names the game reads: the one rule for what counts as a data folder, for the game, --data
// and the checker alike.
bool HoldsGameData(const std::string& folder);

// An open read-only binary handle positioned at EntryOffset, or null. The caller closes it.
FILE* OpenDataFile(const char* name);
// The name looked up in one archive: its handle positioned at the entry's data, or null.
FILE* OpenArchiveEntry(const char* archiveName, const char* name);
// The same for an archive in folder ("" for the current folder).
FILE* OpenArchiveEntryIn(const std::string& folder, const char* archiveName, const char* name);
// A lookup reads an archive's directory in one pass; a large directory (over a mebibyte) only
// once, kept by its names' hashes until the file changes. This forgets the kept ones.
void ForgetArchiveDirectories();
// Depth-first search below directory for a file whose bare name equals the name in buffer (which
// holds 1024 bytes). On a find the buffer receives the path found, all lower case and with "\"
// separators (".\pics\spiel.pix"), and TreeFileFound is set. Links to directories are not
// followed, a folder reached twice is searched once, and a search lists at most 1024 folders.
void FindFileInTree(const char* directory, char* buffer);
// The whole data file (EntrySize bytes) in a buffer from std::malloc that the caller releases with
// std::free, or null after the "Error reading file" box. A zero-length file gives a valid buffer.
uint8_t* ReadDataFile(const char* name);
