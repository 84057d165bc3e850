// Everything the handheld programs call of their platform, in one include.
#pragma once

#include "accelerators.h"
#include "dialogs.h"
#include "file_dialogs.h"
#include "file_services.h"
#include "gapi.h"
#include "gdi.h"
#include "handheld_types.h"
#include "menu_bar.h"
#include "menus.h"
#include "registry.h"
#include "resources.h"
#include "system_info.h"
#include "thread_services.h"
#include "window_manager.h"
