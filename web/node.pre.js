// Under node the game is a command that runs one match and ends. V8's optimising compiler would
// spend more of such a run compiling the module's hot functions than the faster code wins back
// (measured up to a whole match), so the module runs on the baseline compiler alone.
if (typeof process === "object" && process.versions && process.versions.node)
  require("v8").setFlagsFromString("--liftoff-only");
