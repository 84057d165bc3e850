// Everything the handheld programs call of their platform, in one include.
#pragma once

#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/file_dialogs.h"
#include "platform/dialogs/message_box.h"
#include "platform/files/file_services.h"
#include "platform/files/registry.h"
#include "platform/graphics/gapi.h"
#include "platform/graphics/gdi.h"
#include "platform/graphics/resources.h"
#include "platform/menus/accelerators.h"
#include "platform/menus/menu_bar.h"
#include "platform/menus/menus.h"
#include "platform/system/handheld_types.h"
#include "platform/system/system_info.h"
#include "platform/system/thread_services.h"
#include "platform/system/window_manager.h"
