#pragma once

// Shared pieces of the text format tests: the project folder of the binary
// format tests (with its resource classes and the binary loader and saver),
// plus the scene classes and the text format's loader, registered first.

#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"
#include "scene/resources/scene_state.h"
#include "tests/core/io/binary_resource_test_fixture.h"

#include <string>

struct ResourceLoaderTextTestAccess {
	static uint64_t tag_end_position(const ResourceLoaderText &p_loader) { return p_loader._tag_end_position(); }
	static const String &next_tag_name(const ResourceLoaderText &p_loader) { return p_loader.next_tag.name; }
};

class TextResourceFixture : public BinaryResourceFixture {
protected:
	Ref<ResourceFormatLoaderText> text_loader;

	void SetUp() override {
		BinaryResourceFixture::SetUp();
		ClassDB::register_abstract_class<SceneState>();
		ClassDB::register_class<PackedScene>();
		ClassDB::register_class<ResourceFormatLoaderText>();
		text_loader.instantiate();
		ResourceLoader::add_resource_format_loader(text_loader, true);
	}

	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(text_loader);
		text_loader.unref();
		BinaryResourceFixture::TearDown();
	}

	// Writes a file of the project; p_name is relative to its folder.
	void put(const std::string &p_name, const std::string &p_text) { write_file(disk(p_name), p_text); }

	// Loads through the text format's entry, bypassing the resource cache.
	Ref<Resource> load_text(const String &p_path, Error *r_error = nullptr, ResourceFormatLoader::CacheMode p_mode = ResourceFormatLoader::CACHE_MODE_IGNORE) {
		return text_loader->load(p_path, "", r_error, false, nullptr, p_mode);
	}

	// Writes p_text as "res://<p_name>" and loads it.
	Ref<Resource> put_and_load(const std::string &p_name, const std::string &p_text, Error *r_error = nullptr, ResourceFormatLoader::CacheMode p_mode = ResourceFormatLoader::CACHE_MODE_IGNORE) {
		put(p_name, p_text);
		return load_text(String::utf8(("res://" + p_name).c_str()), r_error, p_mode);
	}
};
