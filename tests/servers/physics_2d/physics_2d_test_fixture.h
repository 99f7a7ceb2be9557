#pragma once

// The fixture shared by the 2D physics server tests: project settings to
// define into, and every report captured.

#include "core/config/project_settings.h"
#include "test_utils.h"

#include <gtest/gtest.h>

class Physics2DTest : public ::testing::Test {
protected:
	ErrorCapture errors;
	ProjectSettings *settings = nullptr;

	void SetUp() override { settings = memnew(ProjectSettings); }
	void TearDown() override { memdelete(settings); }
};
