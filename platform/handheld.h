// Everything the handheld programs call of their platform, in one include.
#pragma once

#include "file_services.h"
#include "gapi.h"
#include "handheld_types.h"
#include "registry.h"
#include "system_info.h"
#include "thread_services.h"
#include "window_manager.h"
