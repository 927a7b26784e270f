#pragma once
// The two pipe servers of the module: "MCDU_Input" (keys from a remote MCDU display) and "FBW_DataExchange"
// (air data from a fly-by-wire program, a guidance reply back). Each runs on its own thread from the main
// instance's install to its kill.
#include <cstdint>

constexpr int kPipeMcduInput = 0;
constexpr int kPipeFbwDataExchange = 1;

// The reply to every fly-by-wire record.
constexpr int kFbwReplySize = 24;

// The thread procedure of pipe n (what it serves until the pipe stop flag is set).
void PipeServerThread(int n);

// Starts pipe n's thread; false when it could not start.
bool StartPipeThread(int n);
// Sets the pipe stop flag's effect on both threads: cancels their pending connect, read or write and waits
// until both have ended. Safe to call when none runs.
void StopPipeThreads();
// Whether pipe n's thread is running (tests).
bool PipeThreadRunning(int n);
