// A fresh headless layer for every test, with its own temporary program folder and registry file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/handheld.h"
#include "platform/platform.h"
#include "tests/temp_folder.h"

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformShutdown();
        folder_ = MakeTempFolder("layer-test");
        ASSERT_FALSE(folder_.empty());
        PlatformSetProgramFolder(folder_);
        PlatformSetRegistryFile(folder_ + "/config/registry.txt");
    }
    void TearDown() override {
        PlatformShutdown();
        ASSERT_TRUE(RemoveTempFolder(folder_));
    }

    // Every message waiting in this thread's queue, taken out.
    static std::vector<MSG> Drain() {
        std::vector<MSG> all;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) all.push_back(m);
        return all;
    }

    std::string folder_;
};
