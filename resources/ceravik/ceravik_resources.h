// The CERavik program's resources, compiled from ceravik.rc; the host installs them with
// PlatformUseResources(&ceravik_resources).
#pragma once

#include "platform/graphics/resource_table.h"

extern const ResourceTable ceravik_resources;
