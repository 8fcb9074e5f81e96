// SPDX-License-Identifier: MIT
// The user's settings as the programs read them: the settings file of the
// data directory (records/Settings.h), its problems told on the screen.
#pragma once

#include "records/Settings.h"
#include "session/Session.h"

namespace session {

// The settings of the data directory, read afresh (a change the user made
// since counts). Each problem of the file is shown at the cursor the first
// time it is met in this run of the program, as
//   marrowick.conf line N: WHAT
// then a line saying such lines are passed over, and the user is asked to
// press Return. A file that
// does not exist holds every setting empty; other failures of the reading
// go to the error handler.
records::Settings ReadUserSettings(Session& session);

}  // namespace session
