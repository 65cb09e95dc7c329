// SPDX-License-Identifier: MIT
#pragma once

// The numbers of the programs' own resources, shared by the resource scripts and the code that loads them.
#define VARKON_ICON_ID 1
