// trazo-verify for wasm under Node.js: the machine's own files (NODERAWFS) are opened as seekable
// whatever they are, and read at the stream's position, which a pipe refuses (ESPIPE). A FIFO,
// /dev/stdin or `<(...)` is read as it comes instead, as the native verifier reads it.
Module['preRun'] = (Module['preRun'] || []).concat(function() {
  var nodeFiles = require('fs');
  var open = FS.open;
  FS.open = function() {
    var stream = open.apply(this, arguments);
    if (stream.nfd !== undefined && !nodeFiles.fstatSync(stream.nfd).isFile())
      stream.seekable = false;
    return stream;
  };
});
