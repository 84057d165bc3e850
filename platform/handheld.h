// Everything the handheld programs call of their platform, in one include.
#pragma once

#include "platform/accelerators.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform/file_services.h"
#include "platform/gapi.h"
#include "platform/gdi.h"
#include "platform/handheld_types.h"
#include "platform/menu_bar.h"
#include "platform/menus.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/system_info.h"
#include "platform/thread_services.h"
#include "platform/window_manager.h"
