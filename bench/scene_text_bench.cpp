// The text scene format: loading a scene file of many nodes into a packed
// scene (reported in MB/s of file) beside RapidJSON reading the same nodes
// written as a JSON document, and instantiating the loaded scene.

#include "bench/bench_main.h"
#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/object/message_queue.h"
#include "core/os/thread.h"
#include "drivers/unix/file_access_unix.h"
#include "scene/main/node.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"
#include "scene/resources/scene_state.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string folder;
Ref<ResourceFormatLoaderText> text_loader;

// The parent path of node i (1-based; 0 is the root): the first hundred
// nodes are children of the root, every later one a child of one of them.
std::string parent_of(int p_i) {
	return p_i <= 100 ? "." : "N" + std::to_string((p_i % 100) + 1);
}

// A scene of p_nodes nodes, each with a number, a vector and a string.
std::string scene_text(int p_nodes) {
	std::string text = "[ov_scene format=3]\n\n[node name=\"Root\" type=\"Node\"]\n";
	for (int i = 1; i < p_nodes; i++) {
		text += "\n[node name=\"N" + std::to_string(i) + "\" type=\"Node\" parent=\"" + parent_of(i) + "\"]\n";
		text += "metadata/value = " + std::to_string(i) + ".5\n";
		text += "metadata/pos = Vector3(" + std::to_string(i) + ", 2.25, -3)\n";
		text += "metadata/label = \"node " + std::to_string(i) + "\"\n";
	}
	return text;
}

// The same nodes as a JSON document.
std::string json_text(int p_nodes) {
	std::string text = "[{\"name\": \"Root\", \"type\": \"Node\", \"properties\": {}}";
	for (int i = 1; i < p_nodes; i++) {
		text += ",\n{\"name\": \"N" + std::to_string(i) + "\", \"type\": \"Node\", \"parent\": \"" + parent_of(i) + "\", \"properties\": {";
		text += "\"metadata/value\": " + std::to_string(i) + ".5, ";
		text += "\"metadata/pos\": [" + std::to_string(i) + ", 2.25, -3], ";
		text += "\"metadata/label\": \"node " + std::to_string(i) + "\"}}";
	}
	return text + "]\n";
}

std::string file_of(const char *p_kind, int p_nodes) {
	return folder + "/" + p_kind + std::to_string(p_nodes);
}

std::string write_once(const std::string &p_path, const std::string &p_text) {
	std::ifstream in(p_path);
	if (!in) {
		std::ofstream(p_path, std::ios::binary) << p_text;
	}
	return p_path;
}

std::string read_all(const std::string &p_path) {
	std::ifstream in(p_path, std::ios::binary);
	std::ostringstream out;
	out << in.rdbuf();
	return out.str();
}

Ref<PackedScene> load_scene(const String &p_path, Error &r_err) {
	return text_loader->load(p_path, "", &r_err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
}

void BM_TextSceneLoad(benchmark::State &p_state) {
	const int nodes = (int)p_state.range(0);
	const std::string path = write_once(file_of("scene", nodes) + ".ovscn", scene_text(nodes));
	const String gpath = String::utf8(path.c_str());
	const int64_t size = (int64_t)read_all(path).size();
	for (auto _ : p_state) {
		Error err = FAILED;
		Ref<PackedScene> scene = load_scene(gpath, err);
		if (err != OK || scene.is_null() || scene->get_state()->get_node_count() != nodes) {
			p_state.SkipWithError("The text scene did not load.");
			return;
		}
		benchmark::DoNotOptimize(scene.ptr());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * size);
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * nodes);
}
BENCHMARK(BM_TextSceneLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// ratio: BM_TextSceneLoad BM_RapidJsonSceneParse

// Reads the JSON file and parses it into a document.
void BM_RapidJsonSceneParse(benchmark::State &p_state) {
	const int nodes = (int)p_state.range(0);
	const std::string path = write_once(file_of("scene", nodes) + ".json", json_text(nodes));
	int64_t size = 0;
	for (auto _ : p_state) {
		const std::string text = read_all(path);
		size = (int64_t)text.size();
		rapidjson::Document d;
		d.Parse<rapidjson::kParseFullPrecisionFlag>(text.c_str(), text.size());
		if (d.HasParseError() || !d.IsArray() || (int)d.Size() != nodes) {
			p_state.SkipWithError("The JSON document did not parse.");
			return;
		}
		benchmark::DoNotOptimize(d);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * size);
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * nodes);
}
BENCHMARK(BM_RapidJsonSceneParse)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Instantiates the loaded scene and frees the tree it made.
void BM_TextSceneInstantiate(benchmark::State &p_state) {
	const int nodes = (int)p_state.range(0);
	const std::string path = write_once(file_of("scene", nodes) + ".ovscn", scene_text(nodes));
	Error err = FAILED;
	Ref<PackedScene> scene = load_scene(String::utf8(path.c_str()), err);
	if (err != OK || scene.is_null()) {
		p_state.SkipWithError("The text scene did not load.");
		return;
	}
	for (auto _ : p_state) {
		Node *root = scene->instantiate();
		if (!root || root->get_child_count() != MIN(nodes - 1, 100)) {
			p_state.SkipWithError("The scene did not instantiate.");
			if (root) {
				memdelete(root);
			}
			return;
		}
		memdelete(root);
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * nodes);
}
BENCHMARK(BM_TextSceneInstantiate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
	Thread::claim_main_thread();
	bench_main::CoreScope core;
	for (int i = 0; i < FileAccess::ACCESS_NAMED_PIPE; i++) {
		FileAccess::create_func[i] = FileAccess::_create_builtin<FileAccessUnix>;
	}
	char tmpl[] = "/tmp/orvex-scene-text-bench-XXXXXX";
	if (!mkdtemp(tmpl)) {
		fprintf(stderr, "Cannot make a temporary folder.\n");
		return 1;
	}
	folder = tmpl;

	int result = 0;
	{
		ProjectSettings *settings = memnew(ProjectSettings);
		MessageQueue *messages = memnew(MessageQueue);
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Node>();
		ClassDB::register_class<SceneState>();
		ClassDB::register_class<PackedScene>();
		Node::_init_node_hrcr_count();
		text_loader.instantiate();
		result = bench_main::run_benchmarks(argc, argv);
		text_loader.unref();
		messages->flush();
		memdelete(messages);
		memdelete(settings);
	}
	std::system(("rm -rf '" + folder + "'").c_str());
	return result;
}
