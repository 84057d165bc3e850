// A fresh headless layer for every test, with its own temporary program folder and registry file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/handheld.h"
#include "platform/platform.h"

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformShutdown();
        char pattern[] = "/tmp/layer-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        folder_ = made;
        PlatformSetProgramFolder(folder_);
        PlatformSetRegistryFile(folder_ + "/config/registry.txt");
    }
    void TearDown() override {
        PlatformShutdown();
        const std::string command = "rm -rf '" + folder_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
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
