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
	// Reports expected, by their shown text, script errors with their place
	// ("res://a.ov:3 _ready: text"), a final '*' matching any rest; any other
	// report fails the case.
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

	// The reports so far: shown text, script errors prefixed with their place.
	std::vector<std::string> reports() const {
		std::vector<std::string> out;
		for (const CapturedError &error : capture.errors) {
			const std::string text = error.message.empty() ? error.error : error.message;
			if (error.type == ERROR_TYPE_SCRIPT) {
				out.push_back(error.file + ":" + std::to_string(error.line) + " " + error.function + ": " + text);
			} else {
				out.push_back(text);
			}
		}
		return out;
	}

	void expect_reports(const std::vector<std::string> &p_expected) const {
		std::vector<std::string> got = reports();
		for (size_t i = 0; i < got.size() && i < p_expected.size(); i++) {
			const std::string &want = p_expected[i];
			if (!want.empty() && want.back() == '*' && got[i].rfind(want.substr(0, want.size() - 1), 0) == 0) {
				got[i] = want;
			}
		}
		EXPECT_EQ(got, p_expected);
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
			// Whatever the case left under the root goes with it.
			MessageQueue::get_main_singleton()->flush();
			Window *root = tree->get_root();
			while (root->get_child_count() > 0) {
				memdelete(root->get_child(0));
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
		{ "signals connected to script methods",
				{ { "signal_main.ov",
						"extends Node\n"
						"signal hit(amount)\n"
						"var total := 0\n"
						"func _ready():\n"
						"\thit.connect(_on_hit)\n"
						"\tconnect(\"hit\", _on_hit_named.bind(\"bound\"))\n"
						"\thit.connect(_on_deferred, CONNECT_DEFERRED)\n"
						"\tvar timer := Timer.new()\n"
						"\ttimer.name = \"T\"\n"
						"\ttimer.wait_time = 0.5\n"
						"\ttimer.one_shot = true\n"
						"\ttimer.timeout.connect(_on_timeout)\n"
						"\tadd_child(timer)\n"
						"\ttimer.start()\n"
						"\thit.emit(2)\n"
						"\temit_signal(\"hit\", 3)\n"
						"\tprint(\"emitted \", hit.get_connections().size())\n"
						"func _on_hit(amount):\n"
						"\ttotal += amount\n"
						"\tprint(\"hit \", amount, \" total \", total)\n"
						"func _on_hit_named(amount, tag):\n"
						"\tprint(\"named \", amount, \" \", tag)\n"
						"func _on_deferred(amount):\n"
						"\tprint(\"deferred \", amount)\n"
						"func _on_timeout():\n"
						"\tprint(\"timeout \", total, \" \", $T.is_stopped())\n" } },
				"fff",
				{ "hit 2 total 2", "named 2 bound", "hit 3 total 5", "named 3 bound", "emitted 3", "deferred 2", "deferred 3", "timeout 5 true" } },
		{ "await on signals",
				{ { "await_signal_main.ov",
						"extends Node\n"
						"signal go(value)\n"
						"signal pair(a, b)\n"
						"var frame := 0\n"
						"func _ready():\n"
						"\tprint(\"before\")\n"
						"\tawait get_tree().process_frame\n"
						"\tprint(\"after frame \", frame)\n"
						"\tvar v = await go\n"
						"\tprint(\"got \", v, \" \", frame)\n"
						"\tvar both = await pair\n"
						"\tprint(\"pair \", both)\n"
						"\tawait get_tree().create_timer(0.5).timeout\n"
						"\tprint(\"timer done \", frame)\n"
						"func _process(_delta):\n"
						"\tframe += 1\n"
						"\tif frame == 2:\n"
						"\t\tgo.emit(7)\n"
						"\t\tpair.emit(1, \"b\")\n" } },
				"fffff",
				{ "before", "after frame 0", "got 7 2", "pair [1, \"b\"]", "timer done 3" } },
		{ "await on functions",
				{ { "await_call_main.ov",
						"extends Node\n"
						"func _ready():\n"
						"\tvar a = await plain(2)\n"
						"\tprint(\"plain \", a)\n"
						"\tvar b = await slow(3)\n"
						"\tprint(\"slow \", b)\n"
						"\tvar c = await chain(4)\n"
						"\tprint(\"chain \", c)\n"
						"func plain(x):\n"
						"\treturn x * 10\n"
						"func slow(x):\n"
						"\tawait get_tree().process_frame\n"
						"\treturn x + 100\n"
						"func chain(x) -> int:\n"
						"\tvar first = await slow(x)\n"
						"\tvar second = await slow(first)\n"
						"\treturn second\n" } },
				"ffff",
				{ "plain 20", "slow 103", "chain 204" } },
		{ "lambdas and their captures",
				{ { "lambda_main.ov",
						"extends Node\n"
						"signal ping(n)\n"
						"var base := 10\n"
						"func _ready():\n"
						"\tvar k = 5\n"
						"\tvar add = func(x): return x + k + base\n"
						"\tk = 100\n"
						"\tprint(\"add \", add.call(1))\n"
						"\tbase = 20\n"
						"\tprint(\"add \", add.call(1))\n"
						"\tvar counter = [0]\n"
						"\tvar bump = func(): counter[0] += 1\n"
						"\tbump.call()\n"
						"\tbump.call()\n"
						"\tprint(\"counter \", counter[0])\n"
						"\tping.connect(func(n): print(\"ping \", n, \" \", k))\n"
						"\tping.emit(3)\n"
						"\tvar twice = func doubled(x): return x * 2\n"
						"\tprint([1, 2, 3].map(twice))\n"
						"\tget_tree().process_frame.connect(func(): print(\"frame lambda \", base), CONNECT_ONE_SHOT)\n"
						"\tvar make = func(m): return func(y): return y * m\n"
						"\tvar triple = make.call(3)\n"
						"\tprint(\"nested \", triple.call(5))\n" } },
				"ff",
				{ "add 16", "add 26", "counter 2", "ping 3 100", "[2, 4, 6]", "nested 15", "frame lambda 20" } },
		{ "static variables",
				{ { "static_main.ov",
						"extends Node\n"
						"static var count := 0\n"
						"static var names: Array[String] = []\n"
						"static var started = _started()\n"
						"var id := 0\n"
						"static func _started():\n"
						"\tprint(\"static init\")\n"
						"\treturn true\n"
						"func _init():\n"
						"\tcount += 1\n"
						"\tid = count\n"
						"static func describe() -> String:\n"
						"\treturn \"count %d\" % count\n"
						"func _ready():\n"
						"\tnames.append(String(name))\n"
						"\tprint(id, \" \", describe(), \" \", names.size())\n"
						"\tif name == \"Main\":\n"
						"\t\tvar other = get_script().new()\n"
						"\t\tother.name = \"Other\"\n"
						"\t\tadd_child(other)\n"
						"\t\tprint(\"after \", count, \" \", other.id, \" \", names)\n" } },
				"",
				{ "static init", "1 count 1 1", "2 count 2 2", "after 2 2 [\"Main\", \"Other\"]" } },
		{ "inner classes",
				{ { "inner_main.ov",
						"extends Node\n"
						"class Item:\n"
						"\tstatic var made := 0\n"
						"\tvar value := 0\n"
						"\tfunc _init(v):\n"
						"\t\tvalue = v\n"
						"\t\tmade += 1\n"
						"\tfunc doubled():\n"
						"\t\treturn value * 2\n"
						"\tclass Deep:\n"
						"\t\tfunc name_of():\n"
						"\t\t\treturn \"deep\"\n"
						"class Mover extends Node:\n"
						"\tfunc _ready():\n"
						"\t\tprint(\"mover ready \", get_parent().name)\n"
						"\tfunc _process(_d):\n"
						"\t\tprint(\"mover process\")\n"
						"\t\tset_process(false)\n"
						"func _ready():\n"
						"\tvar item = Item.new(21)\n"
						"\tvar typed: Item = Item.new(1)\n"
						"\tprint(\"item \", item.doubled(), \" \", typed.value, \" \", Item.made)\n"
						"\tprint(Item.Deep.new().name_of(), \" \", item is Item)\n"
						"\tvar m = Mover.new()\n"
						"\tm.name = \"M\"\n"
						"\tadd_child(m)\n"
						"\tprint(m is Mover, \" \", m.get_script() != get_script())\n" } },
				"ff",
				{ "item 42 1 2", "deep true", "mover ready Main", "true true", "mover process" } },
		{ "inheritance between scripts",
				{ { "inh_main.ov",
						  "extends InhBase\n"
						  "func _ready():\n"
						  "\tsuper()\n"
						  "\tprint(\"derived ready \", describe(), \" \", hurt(3), \" \", self is InhBase)\n"
						  "func describe():\n"
						  "\treturn \"derived+\" + super.describe()\n"
						  "func hurt(n):\n"
						  "\treturn super(n * 2)\n"
						  "func _process(_d):\n"
						  "\tprint(\"derived process \", hp)\n"
						  "\tsuper(_d)\n" },
						{ "inh_base.ov",
								"class_name InhBase\n"
								"extends \"res://inh_root.ov\"\n"
								"var hp := 10\n"
								"func _ready():\n"
								"\tprint(\"base ready \", describe(), \" \", root_value)\n"
								"func describe():\n"
								"\treturn \"base\"\n"
								"func hurt(n):\n"
								"\thp -= n\n"
								"\treturn hp\n"
								"func _process(_d):\n"
								"\tprint(\"base process\")\n"
								"\tset_process(false)\n" },
						{ "inh_root.ov",
								"extends Node\n"
								"var root_value = \"root\"\n"
								"func _init():\n"
								"\tprint(\"root init\")\n" } },
				"ff",
				{ "root init", "base ready derived+base root", "derived ready derived+base 4 true", "derived process 4", "base process" },
				{ { "InhBase", "Node", "res://inh_base.ov" } } },
		{ "preload and load of scripts and scenes",
				{ { "pl_main.ov",
						  "extends Node\n"
						  "const Helper = preload(\"res://pl_helper.ov\")\n"
						  "const Packed = preload(\"res://pl_scene.ovscn\")\n"
						  "func _ready():\n"
						  "\tprint(Helper.GREETING, \" \", Helper.shout(\"abc\"), \" \", Helper.new().n)\n"
						  "\tvar loaded = load(\"res://pl_helper.ov\")\n"
						  "\tprint(loaded == Helper, \" \", loaded.new().n)\n"
						  "\tvar scene = load(\"res://pl_scene.ovscn\")\n"
						  "\tprint(scene == Packed, \" \", scene is PackedScene)\n"
						  "\tvar spawned = scene.instantiate()\n"
						  "\tadd_child(spawned)\n"
						  "\tprint(\"label \", spawned.label, \" \", spawned.get_child_count())\n"
						  "\tvar again = Packed.instantiate()\n"
						  "\tagain.name = \"Again\"\n"
						  "\tadd_child(again)\n" },
						{ "pl_helper.ov",
								"extends RefCounted\n"
								"const GREETING = \"hi\"\n"
								"var n := 1\n"
								"static func shout(s: String) -> String:\n"
								"\treturn s.to_upper()\n" },
						{ "pl_child.ov",
								"extends Node\n"
								"@export var label := \"none\"\n"
								"func _ready():\n"
								"\tprint(\"spawned ready \", name, \" \", label)\n" },
						{ "pl_scene.ovscn",
								"[ov_scene format=3]\n\n"
								"[ext_resource type=\"Script\" path=\"res://pl_child.ov\" id=\"1\"]\n\n"
								"[node name=\"Spawned\" type=\"Node\"]\n"
								"script = ExtResource(\"1\")\n"
								"label = \"from scene\"\n\n"
								"[node name=\"Kid\" type=\"Node\" parent=\".\"]\n" } },
				"",
				{ "hi ABC 1", "true 1", "true true", "spawned ready Spawned from scene", "label from scene 1", "spawned ready Again from scene" } },
	};
	for (const SceneScriptsCase &c : cases) {
		SCOPED_TRACE(c.what);
		capture.clear();
		EXPECT_EQ(run(c), c.printed);
		expect_reports(c.reports);
	}
}

// What outlives a node and what goes with it: suspended calls and lambda
// connections end with their node; connections made by a scene file, deferred
// calls and nodes freed by their own script; run-time errors report and the
// frames go on.
TEST_F(OVScriptSceneScriptsTest, SuspendedCallsConnectionsAndErrorsFollowTheirNodes) {
	const SceneScriptsCase cases[] = {
		{ "a call suspended on the tree ends with its node",
				{ { "life_await.ov",
						"extends Node\n"
						"func _ready():\n"
						"\tprint(\"waiting\")\n"
						"\tawait get_tree().process_frame\n"
						"\tprint(\"never\")\n" } },
				"xff",
				{ "waiting" } },
		{ "an await in every process step resumes on the next frame",
				{ { "life_process_await.ov",
						"extends Node\n"
						"var frame := 0\n"
						"func _process(_d):\n"
						"\tframe += 1\n"
						"\tvar mine = frame\n"
						"\tawait get_tree().process_frame\n"
						"\tprint(\"resumed \", mine, \" at \", frame)\n" } },
				"fffx",
				{ "resumed 1 at 1", "resumed 2 at 2" } },
		{ "a lambda connected to the tree is dropped with its node",
				{ { "life_lambda.ov",
						"extends Node\n"
						"func _ready():\n"
						"\tvar label = \"tick\"\n"
						"\tget_tree().process_frame.connect(func(): print(label, \" \", name))\n" } },
				"fxf",
				{ "tick Main" } },
		{ "a node frees itself from its process step",
				{ { "life_queue_free.ov",
						"extends Node\n"
						"func _process(_d):\n"
						"\tprint(\"process \", is_queued_for_deletion())\n"
						"\tqueue_free()\n"
						"\tprint(\"queued \", is_queued_for_deletion())\n"
						"func _exit_tree():\n"
						"\tprint(\"exit\")\n" } },
				"ff",
				{ "process false", "queued true", "exit" } },
		{ "deferred calls reach script methods after the step",
				{ { "life_deferred.ov",
						"extends Node\n"
						"func _ready():\n"
						"\tcall_deferred(\"later\", 1)\n"
						"\tlater.call_deferred(2)\n"
						"\tset_deferred(\"value\", 3)\n"
						"\tprint(\"ready \", value)\n"
						"var value := 0\n"
						"func later(n):\n"
						"\tprint(\"later \", n, \" \", value)\n" } },
				"f",
				{ "ready 0", "later 1 0", "later 2 0" } },
		{ "a scene's connections, ready order and ready-time members",
				{ { "life_scene_main.ov",
						  "extends Node\n"
						  "func _ready():\n"
						  "\tvar level = load(\"res://life_level.ovscn\").instantiate()\n"
						  "\tadd_child(level)\n" },
						{ "life_level.ov",
								"extends Node\n"
								"@onready var kid: Node = $Kid\n"
								"@onready var kid_label = kid.label\n"
								"func _notification(what):\n"
								"\tif what == NOTIFICATION_READY:\n"
								"\t\tprint(\"level notified ready\")\n"
								"func _ready():\n"
								"\tprint(\"level ready \", kid.name, \" \", kid_label)\n"
								"func _on_kid_poked(n, extra):\n"
								"\tprint(\"poked \", n, \" \", extra)\n"
								"func _on_timer_timeout():\n"
								"\tprint(\"scene timer\")\n"
								"\t$Kid.poked.emit(2)\n" },
						{ "life_kid.ov",
								"extends Node\n"
								"signal poked(n)\n"
								"var label = \"kid\"\n"
								"func _ready():\n"
								"\tprint(\"kid ready\")\n"
								"\tpoked.emit(1)\n" },
						{ "life_level.ovscn",
								"[ov_scene format=3]\n\n"
								"[ext_resource type=\"Script\" path=\"res://life_level.ov\" id=\"1\"]\n"
								"[ext_resource type=\"Script\" path=\"res://life_kid.ov\" id=\"2\"]\n\n"
								"[node name=\"Level\" type=\"Node\"]\n"
								"script = ExtResource(\"1\")\n\n"
								"[node name=\"Kid\" type=\"Node\" parent=\".\"]\n"
								"script = ExtResource(\"2\")\n\n"
								"[node name=\"Timer\" type=\"Timer\" parent=\".\"]\n"
								"wait_time = 0.25\n"
								"one_shot = true\n"
								"autostart = true\n\n"
								"[connection signal=\"poked\" from=\"Kid\" to=\".\" method=\"_on_kid_poked\" binds=[\"bound\"]]\n"
								"[connection signal=\"timeout\" from=\"Timer\" to=\".\" method=\"_on_timer_timeout\"]\n" } },
				"ff",
				{ "kid ready", "poked 1 bound", "level ready Kid kid", "level notified ready", "scene timer", "poked 2 bound" } },
		// Without call-stack tracking no line markers are compiled: the place
		// is the function's first line.
		{ "a run-time error ends the step and the next frame runs",
				{ { "life_error.ov",
						"extends Node\n"
						"var frame := 0\n"
						"func _process(_d):\n"
						"\tframe += 1\n"
						"\tvar items = []\n"
						"\tprint(\"before \", frame)\n"
						"\tprint(items[frame])\n"
						"\tprint(\"not reached\")\n" } },
				"ff",
				{ "before 1", "before 2" },
				{},
				{ "res://life_error.ov:3 _process: Invalid access to index or key '1' on a base of type 'Array'.",
						"res://life_error.ov:3 _process: Invalid access to index or key '2' on a base of type 'Array'." } },
		{ "loading a script that does not compile",
				{ { "life_load_bad.ov",
						  "extends Node\n"
						  "func _ready():\n"
						  "\tvar bad = load(\"res://life_bad.ov\")\n"
						  "\tprint(\"can \", bad.can_instantiate())\n"
						  "\tvar node = Node.new()\n"
						  "\tnode.set_script(bad)\n"
						  "\tprint(\"attached \", node.get_script() == bad)\n"
						  "\tnode.free()\n"
						  "\tprint(\"made \", bad.new())\n" },
						{ "life_bad.ov",
								"extends Node\n"
								"func broken(:\n" } },
				"",
				{ "can false", "attached false" },
				{},
				{ "Failed to load script \"res://life_bad.ov\" with error \"Parse error\".",
						"res://life_load_bad.ov:2 _ready: Error calling method 'new' on a base of type 'OVScript': 'new': Method not found" } },
	};
	for (const SceneScriptsCase &c : cases) {
		SCOPED_TRACE(c.what);
		capture.clear();
		EXPECT_EQ(run(c), c.printed);
		expect_reports(c.reports);
	}
}

// Objects freed while script code still refers to them: a node freed during
// its own signal, a caller awaiting a call of a node that is freed, a lambda
// kept after its node is gone, and nodes of script classes with other engine
// bases and inner-class chains.
TEST_F(OVScriptSceneScriptsTest, FreedObjectsUnderRunningScripts) {
	const SceneScriptsCase cases[] = {
		{ "a node frees itself inside its signal handler",
				{ { "free_in_signal.ov",
						  "extends Node\n"
						  "func _ready():\n"
						  "\tvar kid = preload(\"res://free_kid.ov\").new()\n"
						  "\tkid.name = \"Kid\"\n"
						  "\tadd_child(kid)\n"
						  "\tkid.poked.connect(kid._on_poked)\n"
						  "\tkid.poked.connect(_after)\n"
						  "\tkid.poked.emit(1)\n"
						  "\tprint(\"alive \", is_instance_valid(kid), \" \", get_child_count())\n"
						  "func _after(n):\n"
						  "\tprint(\"after \", n)\n" },
						{ "free_kid.ov",
								"extends Node\n"
								"signal poked(n)\n"
								"func _on_poked(n):\n"
								"\tprint(\"kid poked \", n)\n"
								"\tvar other: Node = Node.new()\n"
								"\tother.free()\n"
								"\tfree()\n" } },
				"f",
				{ "kid poked 1", "alive false 0" },
				{},
				{ "Object '<Object#*" } },
		{ "a caller awaiting a call of a node that is freed",
				{ { "await_freed_main.ov",
						  "extends Node\n"
						  "func _ready():\n"
						  "\tvar kid = preload(\"res://await_freed_kid.ov\").new()\n"
						  "\tadd_child(kid)\n"
						  "\tprint(\"start\")\n"
						  "\tvar r = await kid.slow()\n"
						  "\tprint(\"never \", r)\n"
						  "func _process(_d):\n"
						  "\tfor kid in get_children():\n"
						  "\t\tkid.free()\n"
						  "\tprint(\"freed kids\")\n"
						  "\tset_process(false)\n" },
						{ "await_freed_kid.ov",
								"extends Node\n"
								"func slow():\n"
								"\tawait get_tree().create_timer(0.75).timeout\n"
								"\treturn 1\n" } },
				"ffffx",
				{ "start", "freed kids" } },
		{ "a lambda called after its node is gone",
				{ { "stale_lambda_main.ov",
						  "extends Node\n"
						  "func _ready():\n"
						  "\tvar keeper = preload(\"res://stale_lambda_keeper.ov\").new()\n"
						  "\tkeeper.name = \"Keeper\"\n"
						  "\tget_parent().add_child.call_deferred(keeper)\n"
						  "\tvar n = 3\n"
						  "\tkeeper.held = func(): return name + str(n)\n"
						  "\tprint(\"held \", keeper.held.call())\n"
						  "\tqueue_free()\n" },
						{ "stale_lambda_keeper.ov",
								"extends Node\n"
								"var held: Callable\n"
								"func _process(_d):\n"
								"\tset_process(false)\n"
								"\tprint(\"valid \", held.is_valid())\n"
								"\tprint(\"call \", held.call())\n" } },
				"ff",
				{ "held Main3", "valid false" },
				{},
				{ "res://stale_lambda_keeper.ov:3 _process: Error calling method 'call' on a base of type 'Callable': 'call': Instance is null" } },
		{ "an await on a signal of a freed object",
				{ { "await_gone.ov",
						"extends Node\n"
						"func _ready():\n"
						"\tvar gone = Node.new()\n"
						"\tvar hook = gone.tree_entered\n"
						"\tgone.free()\n"
						"\tprint(\"awaiting\")\n"
						"\tawait hook\n"
						"\tprint(\"never\")\n" } },
				"ff",
				{ "awaiting" },
				{},
				{ "Parameter \"obj\" is null.", "res://await_gone.ov:2 _ready: Failed to connect to the awaited signal 'tree_entered'." } },
		{ "a counted object released while its call is suspended",
				{ { "released_main.ov",
						  "extends Node\n"
						  "signal go\n"
						  "func _ready():\n"
						  "\tvar helper = preload(\"res://released_helper.ov\").new()\n"
						  "\tgo.connect(helper.on_go)\n"
						  "\thelper.work(get_tree())\n"
						  "\tprint(\"connections \", go.get_connections().size())\n"
						  "\thelper = null\n"
						  "\tprint(\"released \", go.get_connections().size())\n"
						  "\tgo.emit()\n" },
						{ "released_helper.ov",
								"extends RefCounted\n"
								"func work(tree):\n"
								"\tawait tree.process_frame\n"
								"\tprint(\"never resumed\")\n"
								"func on_go():\n"
								"\tprint(\"never heard\")\n" } },
				"ff",
				{ "connections 1", "released 0" } },
		{ "scripts on other engine bases and inner-class chains",
				{ { "bases_timer.ov",
						  "extends Timer\n"
						  "class A:\n"
						  "\tfunc who():\n"
						  "\t\treturn \"A\"\n"
						  "class B extends A:\n"
						  "\tfunc who():\n"
						  "\t\treturn \"B>\" + super()\n"
						  "var ticks := 0\n"
						  "func _ready():\n"
						  "\twait_time = 0.25\n"
						  "\ttimeout.connect(_on_timeout)\n"
						  "\tstart()\n"
						  "\tprint(B.new().who(), \" \", B.new() is A, \" \", A.new() is B)\n"
						  "func _on_timeout():\n"
						  "\tticks += 1\n"
						  "\tprint(\"tick \", ticks, \" \", time_left)\n"
						  "\tif ticks == 2:\n"
						  "\t\tstop()\n" } },
				"fff",
				{ "B>A true false", "tick 1 0.0", "tick 2 0.0" } },
	};
	for (const SceneScriptsCase &c : cases) {
		SCOPED_TRACE(c.what);
		capture.clear();
		EXPECT_EQ(run(c), c.printed);
		expect_reports(c.reports);
	}
}

// The listed features in combination: coroutines made of lambdas, statics
// shared along a script chain, scripts that preload each other, and a
// runaway recursion that stops with an error while the frames go on; copies
// of a node (duplicated, packed) take its stored members, not the others.
TEST_F(OVScriptSceneScriptsTest, FeaturesCombineAcrossScriptsAndFrames) {
	const SceneScriptsCase cases[] = {
		{ "lambdas that await and are awaited",
				{ { "mix_lambda_await.ov",
						"extends Node\n"
						"signal step(n)\n"
						"func _ready():\n"
						"\tvar waiter = func(label):\n"
						"\t\tvar n = await step\n"
						"\t\treturn label + str(n)\n"
						"\tstep.connect(func(n): print(\"heard \", n))\n"
						"\t_drive.call_deferred()\n"
						"\tvar got = await waiter.call(\"got \")\n"
						"\tprint(got)\n"
						"\tvar later = func():\n"
						"\t\tawait get_tree().process_frame\n"
						"\t\tprint(\"lambda resumed \", get_tree().get_frame())\n"
						"\tlater.call()\n"
						"\tprint(\"not waiting\")\n"
						"func _drive():\n"
						"\tstep.emit(5)\n" } },
				"ff",
				{ "heard 5", "got 5", "not waiting", "lambda resumed 1" } },
		{ "statics along a script chain and a static initialiser",
				{ { "mix_static_derived.ov",
						  "extends \"res://mix_static_base.ov\"\n"
						  "static var own := \"own\"\n"
						  "static func _static_init():\n"
						  "\tprint(\"derived static init \", shared)\n"
						  "func _ready():\n"
						  "\tshared += 1\n"
						  "\tprint(shared, \" \", own, \" \", bump(), \" \", preload(\"res://mix_static_base.ov\").shared)\n" },
						{ "mix_static_base.ov",
								"extends Node\n"
								"static var shared := 10\n"
								"static func _static_init():\n"
								"\tprint(\"base static init\")\n"
								"static func bump():\n"
								"\tshared += 100\n"
								"\treturn shared\n" } },
				"",
				{ "base static init", "derived static init 10", "11 own 111 111" } },
		{ "scripts that preload each other",
				{ { "mix_cycle_a.ov",
						  "extends Node\n"
						  "const B = preload(\"res://mix_cycle_b.ov\")\n"
						  "const NAME = \"a\"\n"
						  "func _ready():\n"
						  "\tprint(B.NAME, \" \", B.A.NAME, \" \", B.new().partner())\n" },
						{ "mix_cycle_b.ov",
								"extends RefCounted\n"
								"const A = preload(\"res://mix_cycle_a.ov\")\n"
								"const NAME = \"b\"\n"
								"func partner():\n"
								"\treturn A.NAME\n" } },
				"",
				{ "b a a" } },
		{ "a runaway recursion stops and the frames go on",
				{ { "mix_recursion.ov",
						"extends Node\n"
						"var frames := 0\n"
						"func dive(n):\n"
						"\treturn dive(n + 1)\n"
						"func _process(_d):\n"
						"\tframes += 1\n"
						"\tprint(\"frame \", frames)\n"
						"\tif frames == 1:\n"
						"\t\tdive(0)\n" } },
				"ff",
				{ "frame 1", "frame 2" },
				{},
				// The call limit or, on builds with larger frames, the native-stack check stops it.
				{ "res://mix_recursion.ov:3 dive: Stack overflow: *" } },
		{ "duplicating and packing a node keep its script and stored members",
				{ { "mix_pack.ov",
						"extends Node\n"
						"@export var score := 1\n"
						"@export var tags: Array[String] = []\n"
						"var scratch := \"scratch\"\n"
						"func _ready():\n"
						"\tif name != \"Main\":\n"
						"\t\tprint(name, \" ready \", score, \" \", tags, \" \", scratch)\n"
						"\t\treturn\n"
						"\tscore = 7\n"
						"\ttags.append(\"x\")\n"
						"\tscratch = \"changed\"\n"
						"\tvar copy = duplicate()\n"
						"\tcopy.name = \"Copy\"\n"
						"\tadd_child(copy)\n"
						"\tvar holder = Node.new()\n"
						"\tholder.name = \"Holder\"\n"
						"\tvar inner = duplicate()\n"
						"\tinner.name = \"Packed\"\n"
						"\tholder.add_child(inner)\n"
						"\tinner.owner = holder\n"
						"\tvar packed = PackedScene.new()\n"
						"\tprint(\"pack \", packed.pack(holder))\n"
						"\tholder.free()\n"
						"\tadd_child(packed.instantiate())\n" } },
				"",
				{ "Copy ready 7 [\"x\"] scratch", "pack 0", "Packed ready 7 [\"x\"] scratch" } },
	};
	for (const SceneScriptsCase &c : cases) {
		SCOPED_TRACE(c.what);
		capture.clear();
		EXPECT_EQ(run(c), c.printed);
		expect_reports(c.reports);
	}
}

// A function whose object loses its script instance while the function runs
// (its own script removed, or the object freed) goes on with the members as
// they were, kept until the thread's outermost call returns; calls on the
// freed object report.
TEST_F(OVScriptSceneScriptsTest, AFunctionOutlivingItsInstanceKeepsItsMembersSafe) {
	const SceneScriptsCase cases[] = {
		{ "a script removed from its node by its own method",
				{ { "detach_self.ov",
						"extends Node\n"
						"var count := 0\n"
						"func _process(_d):\n"
						"\tcount += 1\n"
						"\tprint(\"process \", count)\n"
						"\tset_script(null)\n"
						"\tcount += 1\n"
						"\tprint(\"after detach \", count, \" \", get_script())\n" } },
				"ff",
				{ "process 1", "after detach 2 <null>" } },
		{ "a node freed by its own method",
				{ { "free_self_continue.ov",
						"extends Node\n"
						"var count := 5\n"
						"func _process(_d):\n"
						"\tfree()\n"
						"\tcount += 1\n"
						"\tprint(\"after free \", count)\n"
						"\tprint(get_name())\n" } },
				"f",
				{ "after free 6" },
				{},
				{ "res://free_self_continue.ov:3 _process: Cannot call method 'get_name' on a previously freed instance." } },
	};
	for (const SceneScriptsCase &c : cases) {
		SCOPED_TRACE(c.what);
		capture.clear();
		EXPECT_EQ(run(c), c.printed);
		expect_reports(c.reports);
	}
}
