#!/usr/bin/env python3
"""Prints deb-src entries (deb822) for Debian's own archives as this machine's apt sources name
them: every entry of type deb whose archive says it is Debian's, with all its suites (security
and updates included) and its own options (Signed-By and the rest), turned into deb-src.

   debian-source-entries.py          the entries, from `apt-get indextargets`
"""
import subprocess
import sys


def paragraphs(text):
    """deb822 paragraphs as lists of lines, comments left out."""
    current = []
    for line in text.splitlines():
        if line.startswith("#"):
            continue
        if line.strip():
            current.append(line)
        elif current:
            yield current
            current = []
    if current:
        yield current


def fields(paragraph):
    """A paragraph's fields, continuation lines kept with theirs, in order."""
    result = []
    for line in paragraph:
        if line[:1] in " \t" and result:
            result[-1] = (result[-1][0], result[-1][1] + "\n" + line)
        elif ":" in line:
            name, value = line.split(":", 1)
            result.append((name.strip(), value.strip()))
    return result


def from_one_line(line):
    """A one-line entry ("deb [options] URI suite components...") as deb822 fields."""
    words = line.split()
    if not words or words[0] != "deb":
        return None
    words = words[1:]
    options = []
    if words and words[0].startswith("["):
        text = []
        while words:
            word = words.pop(0)
            text.append(word)
            if word.endswith("]"):
                break
        for option in " ".join(text).strip("[]").split():
            if "=" in option:
                name, value = option.split("=", 1)
                options.append((name, value))
    if len(words) < 2:
        return None
    names = {"signed-by": "Signed-By", "trusted": "Trusted", "check-valid-until":
             "Check-Valid-Until", "allow-insecure": "Allow-Insecure"}
    result = [("URIs", words[0]), ("Suites", words[1])]
    if len(words) > 2:
        result.append(("Components", " ".join(words[2:])))
    result += [(names[name], value) for name, value in options if name in names]
    return result


def entry(place):
    """The deb822 fields of the source entry at file:number (a paragraph of a .sources file, a
    line of a .list file)."""
    path, _, number = place.rpartition(":")
    try:
        with open(path, encoding="utf-8") as source:
            text = source.read()
        number = int(number)
    except (OSError, ValueError):
        return None
    if path.endswith(".sources"):
        found = list(paragraphs(text))
        return fields(found[number - 1]) if 0 < number <= len(found) else None
    lines = text.splitlines()
    return from_one_line(lines[number - 1]) if 0 < number <= len(lines) else None


def main():
    listing = subprocess.run(
        ["apt-get", "indextargets", "--format", "$(ORIGIN)|$(TARGET_OF)|$(SOURCESENTRY)",
         "Identifier: Packages"], capture_output=True, text=True, check=True).stdout
    places = []
    for line in listing.splitlines():
        origin, target, place = (line.split("|", 2) + ["", ""])[:3]
        if origin == "Debian" and target == "deb" and place and place not in places:
            places.append(place)
    stanzas = []
    for place in places:
        found = entry(place)
        if not found:
            continue
        kept = [("Types", "deb-src")] + [
            (name, value) for name, value in found
            if name.lower() not in ("types", "architectures", "enabled")]
        stanza = "\n".join(f"{name}: {value}" for name, value in kept)
        if stanza not in stanzas:
            stanzas.append(stanza)
    if not stanzas:
        print("no Debian archive among apt's sources", file=sys.stderr)
        return 1
    print("\n\n".join(stanzas))
    return 0


if __name__ == "__main__":
    sys.exit(main())
