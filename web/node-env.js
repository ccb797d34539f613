// battle-sim under node sees the environment it was started with (HOME, XDG_DATA_HOME, ...), as
// the native program does, in place of emscripten's made-up one (HOME=/home/web_user).
Module['preRun'] = (Module['preRun'] || []).concat(function () {
  Object.assign(ENV, process.env);
});
