#pragma once

// Shared pieces of the text saver tests: two resource classes to store, a
// project folder on disk with the text saver, and reading back what it wrote.

#include "core/io/missing_resource.h"
#include "scene/resources/resource_format_text.h"
#include "tests/core/io/binary_resource_test_fixture.h"
#include "tests/core/io/resource_loader_test_fixture.h"
#include "tests/test_files.h"

#include <string>

// Stores every property set on it whose name begins with "v_", in the order
// first set; saved under its own class name.
class TextSaveBag : public BinaryBagResource {
	OVCLASS(TextSaveBag, BinaryBagResource);
};

// Bound properties: an integer with the default 7, an editor-only note, a
// value the class computes (not persistent), an object reference, and two
// more that start with a resource of their own, one of them stored also when
// null.
class TextSaveDefaults : public Resource {
	OVCLASS(TextSaveDefaults, Resource);

	int count = 7;
	String editor_note;
	Ref<Resource> generated;
	Ref<Resource> plain_ref;
	Ref<Resource> kept_ref;
	Ref<Resource> dropped_ref;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_count", "count"), &TextSaveDefaults::set_count);
		ClassDB::bind_method(D_METHOD("get_count"), &TextSaveDefaults::get_count);
		ClassDB::bind_method(D_METHOD("set_editor_note", "note"), &TextSaveDefaults::set_editor_note);
		ClassDB::bind_method(D_METHOD("get_editor_note"), &TextSaveDefaults::get_editor_note);
		ClassDB::bind_method(D_METHOD("set_generated", "generated"), &TextSaveDefaults::set_generated);
		ClassDB::bind_method(D_METHOD("get_generated"), &TextSaveDefaults::get_generated);
		ClassDB::bind_method(D_METHOD("set_plain_ref", "ref"), &TextSaveDefaults::set_plain_ref);
		ClassDB::bind_method(D_METHOD("get_plain_ref"), &TextSaveDefaults::get_plain_ref);
		ClassDB::bind_method(D_METHOD("set_kept_ref", "ref"), &TextSaveDefaults::set_kept_ref);
		ClassDB::bind_method(D_METHOD("get_kept_ref"), &TextSaveDefaults::get_kept_ref);
		ClassDB::bind_method(D_METHOD("set_dropped_ref", "ref"), &TextSaveDefaults::set_dropped_ref);
		ClassDB::bind_method(D_METHOD("get_dropped_ref"), &TextSaveDefaults::get_dropped_ref);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "count"), "set_count", "get_count");
		ADD_PROPERTY(PropertyInfo(Variant::STRING, "__editor_note"), "set_editor_note", "get_editor_note");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "generated", PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT), "set_generated", "get_generated");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "plain_ref", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_plain_ref", "get_plain_ref");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "kept_ref", PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_STORE_IF_NULL), "set_kept_ref", "get_kept_ref");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "dropped_ref", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_dropped_ref", "get_dropped_ref");
	}

public:
	void set_count(int p_count) { count = p_count; }
	int get_count() const { return count; }
	void set_editor_note(const String &p_note) { editor_note = p_note; }
	String get_editor_note() const { return editor_note; }
	void set_generated(const Ref<Resource> &p_generated) { generated = p_generated; }
	Ref<Resource> get_generated() const { return generated; }
	void set_plain_ref(const Ref<Resource> &p_ref) { plain_ref = p_ref; }
	Ref<Resource> get_plain_ref() const { return plain_ref; }
	void set_kept_ref(const Ref<Resource> &p_ref) { kept_ref = p_ref; }
	Ref<Resource> get_kept_ref() const { return kept_ref; }
	void set_dropped_ref(const Ref<Resource> &p_ref) { dropped_ref = p_ref; }
	Ref<Resource> get_dropped_ref() const { return dropped_ref; }

	TextSaveDefaults() {
		kept_ref.instantiate();
		dropped_ref.instantiate();
	}
};

// The project folder ("res://" on disk), the classes and the text saver.
class TextSaverFixture : public ResourceLoaderFixture {
protected:
	TempDir project{ "orvex-textsave" };
	Ref<ResourceFormatSaverText> text_saver;
	Ref<ResourceFormatLoaderText> text_loader;

	void SetUp() override {
		ResourceLoaderFixture::SetUp();
		ClassDB::register_class<MissingResource>();
		ClassDB::register_class<TextSaveBag>();
		ClassDB::register_class<TextSaveDefaults>();
		ClassDB::register_abstract_class<SceneState>();
		ClassDB::register_class<PackedScene>();
		ASSERT_NE(settings, nullptr);
		settings->set_resource_path(String::utf8(project.path().c_str()));
		text_saver.instantiate();
		text_loader.instantiate();
		ResourceLoader::add_resource_format_loader(text_loader, true);
	}

	void TearDown() override {
		ResourceSaver::set_get_resource_id_for_path(nullptr);
		ResourceLoader::remove_resource_format_loader(text_loader);
		text_loader.unref();
		text_saver.unref();
		ResourceLoaderFixture::TearDown();
	}

	// The file on disk behind a name in the project folder.
	std::string disk(const std::string &p_name) const { return project.file(p_name); }

	static Ref<TextSaveBag> bag() {
		Ref<TextSaveBag> res;
		res.instantiate();
		return res;
	}

	// Loads "res://" + p_name through the text format's entry, bypassing the resource cache.
	Ref<Resource> load_text(const std::string &p_name, Error *r_error = nullptr) {
		return text_loader->load(String::utf8(("res://" + p_name).c_str()), "", r_error, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	}

	// Saves to "res://" + p_name and gives back the file's text ("" when the save fails).
	std::string save_text(const Ref<Resource> &p_resource, const std::string &p_name, uint32_t p_flags = 0) {
		const Error err = text_saver->save(p_resource, String::utf8(("res://" + p_name).c_str()), p_flags);
		EXPECT_EQ(err, OK) << p_name;
		return err == OK ? read_file(disk(p_name)) : std::string();
	}
};
