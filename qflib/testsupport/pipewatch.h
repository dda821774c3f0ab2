// Steps that must never wait on a named pipe, for every module's tests (it needs nothing of the
// framework).
#pragma once

#include <functional>
#include <string>
#include <vector>

// Runs the step on a thread of its own; true when it returned within 30 seconds. The deadline
// only turns a hang into a failure: a step still running then is taken to wait in the open of
// one of the pipes, and every pipe is opened (again and again, until the step returns) so that
// the step goes on and the test ends; the result is then false.
bool FinishesWithoutBlocking(const std::function<void()>& step, const std::vector<std::string>& pipes);
