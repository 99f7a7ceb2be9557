#pragma once

// A scene tree on the dummy renderer for the benchmarks of the scene: the
// project settings, a message queue, a small worker pool and the rendering
// server front end over the dummy rasterizer, set up for the scope's lifetime
// and torn down in reverse order. Declare it after a bench_main::CoreScope.

#include "core/config/project_settings.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/memory.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/rendering_server_default.h"

namespace bench_main {

class SceneScope {
	ProjectSettings *settings = nullptr;
	MessageQueue *messages = nullptr;
	WorkerThreadPool *pool = nullptr;
	RenderingServerDefault *rs = nullptr;

public:
	SceneTree *tree = nullptr;

	SceneScope() {
		settings = memnew(ProjectSettings);
		messages = MessageQueue::get_main_singleton() ? nullptr : memnew(MessageQueue);
		pool = memnew(WorkerThreadPool);
		pool->init(2, 0.3f);
		ClassDB::register_abstract_class<RenderingServer>();
		RasterizerDummy::make_current();
		rs = memnew(RenderingServerDefault(false));
		rs->init();
		Node::_init_node_hrcr_count();
		tree = memnew(SceneTree);
		tree->initialize();
	}

	~SceneScope() {
		tree->finalize();
		memdelete(tree);
		MessageQueue::get_main_singleton()->flush();
		rs->finish();
		memdelete(rs);
		memdelete(pool);
		if (messages) {
			memdelete(messages);
		}
		memdelete(settings);
	}

	SceneScope(const SceneScope &) = delete;
	SceneScope &operator=(const SceneScope &) = delete;
};

} // namespace bench_main
