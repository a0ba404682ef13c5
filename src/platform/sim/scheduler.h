#pragma once

// One discrete-event scheduler in virtual time for every queue of the simulated desktop: the
// main queue, serial queues with delayed submission and repeating main-run-loop timers.
//
// Each queue runs one task at a time, in the order its tasks fall due. A task starts at its due
// time, or when its queue is free again if an earlier task there took virtual time (a blocking
// request). Tasks that can start at the same moment, on any queues, run in order of due time,
// then in the order they were submitted. While a task runs, sim::now() is that task's own clock;
// anything it posts is due from that moment.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tarvello::sim {

inline constexpr int kMainQueue = 0;

// Runs every task that starts at or before `time`, in start order, then sets the clock to it.
void runUntil(double time);
void runFor(double seconds);
// Runs tasks until none is left that starts before `limit` seconds from now; repeating timers
// never run out, so the limit bounds them.
void runUntilIdle(double limit = 60.0);
// Runs the one next task; false when there is none.
bool runNextTask();

// The queue of the running task: its label, "main" for the main queue, "" when idle.
std::string currentQueueLabel();
std::size_t pendingTaskCount();

// Stops running tasks once the running one has returned: runUntil and the others return with
// the rest still pending and the clock where it stopped, now and for the rest of the world.
void stopRunning();
bool runningStopped();

// The task that submitted the running one, as a number unique in the world; 0 when it
// was submitted outside any task, or when no task runs. It ties work done later on any queue to
// the event that queued it. The journal gets an OriginDone entry as the last task of an origin
// on a queue label leaves it (it starts, or its instance ends), and a TaskEnded entry after
// every task, once what the task left to do after it returned has run.
std::uint64_t currentTaskOrigin();

// Every queue, task and timer belongs to a program instance. Ending the instance drops what is
// still pending for it and invalidates its timers, as the end of a process does.
int currentInstance();
void beginInstance(int instance);
void dropInstanceTasks(int instance);

// The desktop's own tasks (a change of the desktop, the shell a relaunch leaves behind) belong
// to no program instance and outlive every one of them.
inline constexpr int kDesktopInstance = 0;
void submitDesktop(double due, std::function<void()> task);

// Runs `action` once the running task has returned, or before the next task when none runs:
// a program that asks to end still finishes the code that asked.
void afterCurrentTask(std::function<void()> action);

// Enqueues a task on a queue, due at `due`; used by the platform functions and the sims.
void submit(int queue, double due, std::function<void()> task);
int makeQueue(const std::string& label);

// The virtual clock, in seconds since the world began.
double now();
// A blocking request (an accessibility call to an unresponsive application) costs time.
void advanceClock(double seconds);
void setClock(double seconds);

// Makes the current world's scheduler, before any other state of it.
void startScheduler();

}  // namespace tarvello::sim
