#pragma once

// The classes of the text server tests, registered once; project settings
// exist for the servers' constructors; test objects are freed with the
// fixture.

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "servers/text/text_server_dummy.h"
#include "servers/text/text_server_extension.h"
#include "servers/text/text_server_manager.h"
#include "support/ov_override_doubles.h"
#include "support/recording_text_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class TextServerTest : public ::testing::Test {
protected:
	ProjectSettings *settings = nullptr;

	void SetUp() override {
		if (ProjectSettings::get_singleton() == nullptr) {
			settings = memnew(ProjectSettings);
		}
		ClassDB::register_abstract_class<TextServer>();
		ClassDB::register_class<TextServerExtension>();
		ClassDB::register_class<TextServerDummy>();
		ClassDB::register_class<TextServerManager>();
	}

	void TearDown() override {
		if (settings != nullptr) {
			memdelete(settings);
		}
	}

	// A recording server whose get_name answers p_name.
	static Ref<RecordingTextServer> named_server(const String &p_name) {
		Ref<RecordingTextServer> server;
		server.instantiate();
		server->replies["get_name"] = p_name;
		return server;
	}
};
