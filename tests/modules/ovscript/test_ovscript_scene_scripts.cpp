// Scripts attached to nodes of a running scene tree: the module registered as
// start-up does, scripts read from the project folder through the resource
// loader, frames stepped as the main loop steps them, and what the scripts
// printed compared line by line.

#include "core/config/project_settings.h"
#include "core/input/input_event.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/string/print_string.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/register_types.h"
#include "scene/2d/node_2d.h"
#include "scene/main/canvas_item.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/timer.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"
#include "scene/resources/scene_state.h"
#include "tests/support/ovscript_analyzer_test.h"
#include "tests/test_files.h"
#include "tests/test_utils.h"
#include "tests/unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every line printed (not as an error) while alive.
struct SceneScriptsPrints {
	PrintHandlerList handler;
	std::vector<std::string> lines;

	static void on_print(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
		if (!p_error) {
			static_cast<SceneScriptsPrints *>(p_userdata)->lines.push_back(to_std(p_string));
		}
	}
	SceneScriptsPrints() {
		handler.callback = on_print;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~SceneScriptsPrints() { remove_print_handler(&handler); }
};

struct SceneScriptsFile {
	const char *name; // Relative to res://.
	const char *text;
};

struct SceneScriptsGlobal {
	const char *name;
	const char *base;
	const char *path;
};

struct SceneScriptsCase {
	const char *what;
	// The first file is the script attached to the node "Main" under the root.
	std::vector<SceneScriptsFile> files;
	// The steps run after "Main" entered the tree: 'f' a frame (a physics
	// step, then a process step, of a quarter second each), 'k' a key press
	// of A pushed into the root viewport, 'x' "Main" freed.
	const char *steps;
	std::vector<std::string> printed;
	// Global class names the project declares (until the next test starts
	// the languages again).
	std::vector<SceneScriptsGlobal> globals = {};
	// Reports expected, by their shown text; any other report fails the case.
	std::vector<std::string> reports = {};
};

} // namespace

class OVScriptSceneScriptsTest : public ::testing::Test {
protected:
	UnixFileAccessScope file_access;
	TempDir project_dir{ "orvex-ovscript-scene" };
	ErrorCapture capture;
	SceneScriptsPrints prints;
	OVScriptProjectSettings *settings = nullptr;
	ResourceUID *uids = nullptr;
	MessageQueue *owned_queue = nullptr;
	Ref<ResourceFormatLoaderText> text_loader;
	SceneTree *tree = nullptr;

	static void register_scene_classes() {
		ClassDB::register_class<Resource>();
		ClassDB::register_abstract_class<Script>();
		ClassDB::register_class<Node>();
		ClassDB::register_abstract_class<CanvasItem>();
		ClassDB::register_class<Node2D>();
		ClassDB::register_class<Timer>();
		ClassDB::register_abstract_class<MainLoop>();
		ClassDB::register_class<SceneTree>();
		ClassDB::register_class<SceneTreeTimer>();
		ClassDB::register_abstract_class<Viewport>();
		ClassDB::register_class<Window>();
		ClassDB::register_abstract_class<SceneState>();
		ClassDB::register_class<PackedScene>();
		ClassDB::register_abstract_class<InputEvent>();
		ClassDB::register_abstract_class<InputEventFromWindow>();
		ClassDB::register_abstract_class<InputEventWithModifiers>();
		ClassDB::register_class<InputEventKey>();
	}

	void SetUp() override {
		register_scene_classes();
		if (!ProjectSettings::get_singleton()) {
			settings = memnew(OVScriptProjectSettings);
			settings->set_resource_path(String::utf8(project_dir.path().c_str()));
		}
		if (!ResourceUID::get_singleton()) {
			uids = memnew(ResourceUID);
		}
		if (!MessageQueue::get_main_singleton()) {
			owned_queue = memnew(MessageQueue);
		}
		// As start-up does: the module at the servers level, then the languages.
		initialize_ovscript_module(INITIALIZATION_LEVEL_SERVERS);
		ScriptServer::init_languages();
		text_loader.instantiate();
		ResourceLoader::add_resource_format_loader(text_loader);

		Node::_init_node_hrcr_count();
		tree = memnew(SceneTree);
		tree->initialize();
		capture.clear();
	}

	void TearDown() override {
		MessageQueue::get_main_singleton()->flush();
		tree->finalize();
		memdelete(tree);
		MessageQueue::get_main_singleton()->flush();
		ResourceLoader::remove_resource_format_loader(text_loader);
		text_loader.unref();
		ScriptServer::finish_languages();
		uninitialize_ovscript_module(INITIALIZATION_LEVEL_SERVERS);
		if (owned_queue) {
			memdelete(owned_queue);
		}
		if (uids) {
			memdelete(uids);
		}
		if (settings) {
			memdelete(settings);
		}
	}

	void write(const std::string &p_name, const std::string &p_text) {
		write_file(project_dir.file(p_name), p_text);
	}

	void frame() {
		tree->physics_process(0.25);
		tree->process(0.25);
	}

	void push_key() {
		Ref<InputEventKey> key;
		key.instantiate();
		key->set_keycode(Key::A);
		key->set_pressed(true);
		tree->get_root()->push_input(key);
	}

	// Loads the case's first file, attaches it to a new node "Main" of the
	// script's base class, adds that to the root and runs the steps. Returns
	// the lines printed.
	std::vector<std::string> run(const SceneScriptsCase &p_case) {
		for (const SceneScriptsFile &file : p_case.files) {
			write(file.name, file.text);
		}
		for (const SceneScriptsGlobal &global : p_case.globals) {
			ScriptServer::add_global_class(global.name, global.base, "OVScript", global.path, false, false);
		}
		prints.lines.clear();
		{
			Error error = FAILED;
			Ref<Script> script = ResourceLoader::load(String("res://") + p_case.files[0].name, "", ResourceFormatLoader::CACHE_MODE_REUSE, &error);
			EXPECT_EQ(error, OK);
			if (script.is_null()) {
				ADD_FAILURE() << "no script";
				return {};
			}
			Node *main = Object::cast_to<Node>(ClassDB::instantiate(script->get_instance_base_type()));
			if (!main) {
				ADD_FAILURE() << "the script's base is not a node";
				return {};
			}
			main->set_name("Main");
			main->set_script(Variant(script.ptr()));
			tree->get_root()->add_child(main);
			const ObjectID main_id = main->get_instance_id();
			for (const char *step = p_case.steps; *step; step++) {
				switch (*step) {
					case 'f':
						frame();
						break;
					case 'k':
						push_key();
						break;
					case 'x':
						if (Node *alive = Object::cast_to<Node>(ObjectDB::get_instance(main_id))) {
							memdelete(alive);
						}
						break;
					default:
						ADD_FAILURE() << "unknown step " << *step;
				}
			}
			if (Node *alive = Object::cast_to<Node>(ObjectDB::get_instance(main_id))) {
				memdelete(alive);
			}
			MessageQueue::get_main_singleton()->flush();
		}
		return prints.lines;
	}
};

TEST_F(OVScriptSceneScriptsTest, ScriptsOnNodesRunThroughTheFrames) {
	const SceneScriptsCase cases[] = {
		{ "ready after entering, once",
				{ { "ready_main.ov",
						"extends Node\n"
						"func _init():\n"
						"\tprint(\"init \", is_inside_tree())\n"
						"func _enter_tree():\n"
						"\tprint(\"enter \", name)\n"
						"func _ready():\n"
						"\tprint(\"ready \", name, \" \", is_inside_tree(), \" \", is_node_ready())\n"
						"func _exit_tree():\n"
						"\tprint(\"exit\")\n" } },
				"ff",
				{ "init false", "enter Main", "ready Main true true", "exit" } },
		{ "process and physics process each frame",
				{ { "process_main.ov",
						"extends Node\n"
						"var frames := 0\n"
						"func _process(delta):\n"
						"\tframes += 1\n"
						"\tprint(\"process \", frames, \" \", delta)\n"
						"\tif frames == 2:\n"
						"\t\tset_process(false)\n"
						"func _physics_process(delta: float) -> void:\n"
						"\tprint(\"physics \", delta, \" \", is_processing())\n" } },
				"fff",
				{ "physics 0.25 true", "process 1 0.25", "physics 0.25 true", "process 2 0.25", "physics 0.25 false" } },
		{ "input reaches _input",
				{ { "input_main.ov",
						"extends Node\n"
						"func _input(event):\n"
						"\tif event is InputEventKey:\n"
						"\t\tprint(\"key \", event.keycode, \" \", event.pressed, \" \", event.is_action_type())\n"
						"\t\tget_viewport().set_input_as_handled()\n" } },
				"kfk",
				{ "key 65 true true", "key 65 true true" } },
	};
	for (const SceneScriptsCase &c : cases) {
		SCOPED_TRACE(c.what);
		capture.clear();
		EXPECT_EQ(run(c), c.printed);
		EXPECT_EQ(capture.shown(), c.reports);
	}
}
