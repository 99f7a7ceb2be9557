#include "scene/main/node.h"

#include "core/object/class_db_binding.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "scene/resources/packed_scene.h"

std::atomic<uint32_t> Node::node_hrcr_count{ 0 };
thread_local Node *Node::current_process_thread_group = nullptr;

Node::Data::Data() :
		process_mode(PROCESS_MODE_INHERIT),
		physics_interpolation_mode(PHYSICS_INTERPOLATION_MODE_INHERIT),
		auto_translate_mode(AUTO_TRANSLATE_MODE_INHERIT),
		physics_processing(false),
		processing(false),
		physics_processing_internal(false),
		processing_internal(false),
		processing_input(false),
		processing_shortcut_input(false),
		processing_unhandled_input(false),
		processing_unhandled_key_input(false),
		physics_interpolated(true),
		physics_interpolation_reset_requested(false),
		use_placeholder(false),
		display_folded(false),
		editable_instance(false),
		is_auto_translating(true),
		auto_translate_dirty(true),
		translation_domain_inherited(true),
		translation_domain_dirty(true),
		ready_notified(false),
		ready_first(true) {
}

void Node::add_child_notify(Node *p_child) {}
void Node::remove_child_notify(Node *p_child) {}
void Node::move_child_notify(Node *p_child) {}
void Node::owner_changed_notify() {}

void Node::_bind_methods() {}

Node::Node() {
	_add_known_base(KNOWN_BASE_NODE);
}

Node::~Node() {
	memdelete_notnull(data.owned);
	memdelete_notnull(data.path_cache);
}
