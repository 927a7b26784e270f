#pragma once
// The link's launch, its two threads and their stop: the receive loop (every 2 ms: one receive cycle and the
// master/follower swap) and the sender (every 5 ms: the connection status, the changed table entries by
// group rule, the MCDU keys, the gear handle and, on the master, the flight state).
#include <cstdint>

#include "crewlink/channels.h"

namespace crewlink {

// The texts of "SharedConfig.cfg" as last read (simulator's thread).
const SharedConfig& CurrentSharedConfig();
// Reads "SharedConfig.cfg" into the texts; a missing file or line leaves the text before.
void ReadSharedConfig();

// Reads the configuration and, when MP_START is set and no link runs, builds the channel end of this side's
// role and starts the threads.
void readSharedConfigAndLaunch();

// The stop hand-shake of the pre-kill service: sets the stop flag and waits, at most kStopWaitLimit
// platform seconds (a part of one frame), for the sender thread to finish its clean-up. When it has not by
// then, the link stays marked as running and FinishStop, called in every frame, completes the stop later.
void StopLink();
constexpr double kStopWaitLimit = 0.05;
// Completes a stop whose threads have finished; true when it did.
bool FinishStop();
// Module unload: the stop, waiting for the threads however long they take (a client end's connect attempt in
// progress, up to about 3 s).
void StopLinkAndWait();

// A stream record through whichever end exists (the key relay's way to the peer), queued for the sender
// thread; nothing without an end. A key event is momentary: never merged with another.
void SendReliableThroughLink(int32_t type, double index, double value, double value2, bool momentary);

// One pass of the sender over the table and the flight state (sender thread).
void SenderCycle(LinkEnd& end, bool server_end);

// After each new stream connection (a restarted peer, or the first one) the master sends its whole shared
// table once over the stream, and the gear handle, so that both seats agree again; the follower takes what
// it holds as what the peer was given, so that its own values do not cross the master's on the way. Keys
// (MBTN) and buttons (BTN) are momentary: not sent, and a press not yet sent still goes as a press; DISP and
// TERRWX only while they are synchronised.
void ShareWholeTable(LinkEnd& end);
bool SharedOnConnection(int32_t group);

// Datagrams may be lost on the way, and a value is sent as one only when it changes: the last value of each
// datagram group that is shared is sent again every kDatagramRefreshPeriod platform seconds, a few entries a
// pass, so that a lost final value does not stay stale on the peer. Buttons (BTN) are presses and are not.
constexpr double kDatagramRefreshPeriod = 1.0;
bool DatagramShared(int32_t group, bool master);
void RefreshDatagrams(LinkEnd& end, bool master, double now);

// The change test of the sender: a value counts as changed when it moved more than 0.2 away from what the
// peer was last given, or when it came to rest anywhere else than that.
bool EntryChanged(float value, float previous, float last_sent);

}  // namespace crewlink
