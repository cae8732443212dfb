// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Engine.h"

#include <memory>

struct AppState;

// The automation objects of the spreadsheet application as the engine stands them in: the
// application, its workbooks, worksheets and ranges, each a view of one instance's state.
std::shared_ptr<ExcelApplication> makeUnoApplication(std::shared_ptr<AppState> state);
// The user's own running office: only its name may be read.
std::shared_ptr<ExcelApplication> makeUserOfficeApplication();
