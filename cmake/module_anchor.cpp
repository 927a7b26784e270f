// The shared module is all whole-archive content; this file only gives the target a source.
