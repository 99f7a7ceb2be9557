// Multiplayer authority, remote-call settings, automatic translation and the translation domain.

#include "node_services_test.h"

#include "scene/main/multiplayer_api.h"
#include "scene/main/multiplayer_peer.h"

TEST_F(NodeServicesTest, AuthorityIsSetOnTheBranchOrTheNodeAlone) {
	Node *r = named("R");
	Node *c = named("C", r);
	Node *g = named("G", c);
	EXPECT_EQ(g->get_multiplayer_authority(), 1);
	r->set_multiplayer_authority(5);
	EXPECT_EQ(c->get_multiplayer_authority(), 5);
	EXPECT_EQ(g->get_multiplayer_authority(), 5);
	c->set_multiplayer_authority(9, false);
	EXPECT_EQ(c->get_multiplayer_authority(), 9);
	EXPECT_EQ(g->get_multiplayer_authority(), 5);
	EXPECT_FALSE(r->is_multiplayer_authority()); // Outside the tree: reported.
	EXPECT_EQ(capture.errors.size(), 1u);
	memdelete(r);
}

TEST_F(NodeServicesTest, RemoteCallSettingsAreCopiedOut) {
	Node *n = named("N");
	EXPECT_EQ(n->get_node_rpc_config().get_type(), Variant::NIL);

	n->rpc_config("never", Variant());
	EXPECT_EQ(Dictionary(n->get_node_rpc_config()).size(), 0);

	Dictionary config;
	config["rpc_mode"] = 1;
	n->rpc_config("jump", config);
	Dictionary copy = n->get_node_rpc_config();
	ASSERT_EQ(copy.size(), 1);
	Dictionary inner = copy["jump"];
	inner["rpc_mode"] = 2;
	copy["other"] = Dictionary();
	Dictionary stored = n->get_rpc_config_storage();
	EXPECT_EQ(stored.size(), 1);
	EXPECT_EQ(int(Dictionary(stored["jump"])["rpc_mode"]), 1);

	n->rpc_config("jump", 5); // Neither nil nor a dictionary.
	EXPECT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(Dictionary(n->get_rpc_config_storage()).size(), 1);
	n->rpc_config("jump", Variant());
	EXPECT_EQ(Dictionary(n->get_rpc_config_storage()).size(), 0);
	memdelete(n);
}

TEST_F(NodeServicesTest, RemoteCallsCheckTheirArgumentsAndNeedATree) {
	Node *n = named("N");
	EXPECT_EQ(n->rpc("jump"), ERR_UNCONFIGURED);
	EXPECT_EQ(capture.errors.size(), 1u);

	struct Case {
		const char *method;
		std::vector<Variant> args;
		Callable::CallError::Error error;
		int argument;
		int expected;
	};
	const Case cases[] = {
		{ "rpc", {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 1 },
		{ "rpc", { 3 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::STRING_NAME },
		{ "rpc_id", { 1 }, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 2 },
		{ "rpc_id", { "x", "jump" }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::INT },
		{ "rpc_id", { 1, 2 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::STRING_NAME },
	};
	capture.clear();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		std::vector<const Variant *> ptrs;
		for (const Variant &v : c.args) {
			ptrs.push_back(&v);
		}
		Callable::CallError ce;
		const Variant ret = n->callp(c.method, ptrs.data(), (int)ptrs.size(), ce);
		EXPECT_EQ(ce.error, c.error);
		EXPECT_EQ(ce.argument, c.argument);
		EXPECT_EQ(ce.expected, c.expected);
	}
	EXPECT_TRUE(capture.errors.empty()); // Refused before anything ran.

	// Inside the tree the call reaches the tree's default interface, which
	// has no peer to carry it: its neutral answer, never success.
	root()->add_child(n);
	ASSERT_TRUE(n->get_multiplayer().is_valid());
	EXPECT_EQ(n->get_multiplayer(), tree->get_multiplayer());
	EXPECT_EQ(n->rpc_id(2, "jump"), ERR_UNAVAILABLE);
	EXPECT_TRUE(n->is_multiplayer_authority()); // Its own id, 1, is the default authority.
	n->set_multiplayer_authority(2);
	EXPECT_FALSE(n->is_multiplayer_authority());
	EXPECT_TRUE(capture.errors.empty());
}

namespace {
// A multiplayer interface that records the remote calls handed to it.
class RpcRecordingMultiplayer : public MultiplayerAPI {
	OVCLASS(RpcRecordingMultiplayer, MultiplayerAPI);

public:
	int unique_id = 1;
	std::vector<std::string> calls;

	Error poll() override { return OK; }
	void set_multiplayer_peer(const Ref<MultiplayerPeer> &p_peer) override {}
	Ref<MultiplayerPeer> get_multiplayer_peer() override { return Ref<MultiplayerPeer>(); }
	int get_unique_id() override { return unique_id; }
	Vector<int> get_peer_ids() override { return Vector<int>(); }
	Error rpcp(Object *p_obj, int p_peer_id, const StringName &p_method, const Variant **p_arg, int p_argcount) override {
		const Node *node = Object::cast_to<Node>(p_obj);
		std::string call = to_std(String(node ? node->get_name() : StringName())) + "." + to_std(String(p_method)) + "@" + std::to_string(p_peer_id);
		for (int i = 0; i < p_argcount; i++) {
			call += " " + to_std(p_arg[i]->stringify());
		}
		calls.push_back(call);
		return OK;
	}
	int get_remote_sender_id() override { return 0; }
	Error object_configuration_add(Object *p_object, Variant p_config) override { return OK; }
	Error object_configuration_remove(Object *p_object, Variant p_config) override { return OK; }
};
} // namespace

TEST_F(NodeServicesTest, RemoteCallsAndAuthorityGoThroughTheTreesInterface) {
	Ref<RpcRecordingMultiplayer> api;
	api.instantiate();
	api->unique_id = 7;
	tree->set_multiplayer(api);

	Node *n = named("N", root());
	EXPECT_EQ(n->get_multiplayer(), Ref<MultiplayerAPI>(api));
	EXPECT_EQ(Object::cast_to<MultiplayerAPI>(n->get("multiplayer")), api.ptr());
	EXPECT_EQ(n->rpc("jump", 3), OK);
	EXPECT_EQ(n->rpc_id(4, "land"), OK);
	EXPECT_EQ(api->calls, (std::vector<std::string>{ "N.jump@0 3", "N.land@4" }));

	EXPECT_FALSE(n->is_multiplayer_authority());
	n->set_multiplayer_authority(7);
	EXPECT_TRUE(n->is_multiplayer_authority());
	EXPECT_TRUE(capture.errors.empty());

	// A branch with an interface of its own: its nodes ask by their path.
	Ref<RpcRecordingMultiplayer> branch_api;
	branch_api.instantiate();
	Node *branch = named("Branch", root());
	Node *leaf = named("Leaf", branch);
	tree->set_multiplayer(branch_api, branch->get_path());
	EXPECT_EQ(leaf->get_multiplayer(), Ref<MultiplayerAPI>(branch_api));
	EXPECT_EQ(n->get_multiplayer(), Ref<MultiplayerAPI>(api));
	EXPECT_EQ(leaf->rpc("wave"), OK);
	EXPECT_EQ(branch_api->calls, (std::vector<std::string>{ "Leaf.wave@0" }));
	EXPECT_EQ(api->calls.size(), 2u);
	tree->set_multiplayer(Ref<MultiplayerAPI>(), branch->get_path());
	EXPECT_EQ(leaf->get_multiplayer(), Ref<MultiplayerAPI>(api));
	EXPECT_TRUE(capture.errors.empty());

	// Outside the tree there is no interface, and nothing reports.
	Node *loose = named("Loose");
	EXPECT_TRUE(loose->get_multiplayer().is_null());
	EXPECT_TRUE(capture.errors.empty());
	memdelete(loose);
}

TEST_F(NodeServicesTest, AutoTranslateModeIsInheritedThroughTheBranch) {
	Node *outside = named("Outside");
	EXPECT_TRUE(outside->can_auto_translate());
	memdelete(outside);

	Node *p = named("P", root());
	Node *c = named("C", p);
	p->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_DISABLED);
	EXPECT_FALSE(c->can_auto_translate());
	p->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_ALWAYS);
	EXPECT_TRUE(c->can_auto_translate());

	RecordingNode::watched = { Node::NOTIFICATION_TRANSLATION_CHANGED };
	const Node::AutoTranslateMode before = root()->get_auto_translate_mode();
	root()->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_INHERIT);
	EXPECT_EQ(root()->get_auto_translate_mode(), before);
	EXPECT_EQ(count_text(capture, "The root node can't be set to Inherit auto translate mode."), 1);
	EXPECT_TRUE(recorded_notifications.empty());
}

TEST_F(NodeServicesTest, TranslationDomainReachesInheritingDescendants) {
	Node *p = named("P", root());
	Node *c = named("C", p);
	Node *own = named("Own", p);
	Node *below_own = named("BelowOwn", own);
	own->set_translation_domain("own");
	EXPECT_EQ(below_own->get_translation_domain(), StringName("own"));

	RecordingNode::watched = { Node::NOTIFICATION_TRANSLATION_CHANGED };
	p->set_translation_domain("game");
	EXPECT_EQ(c->get_translation_domain(), StringName("game"));
	EXPECT_EQ(own->get_translation_domain(), StringName("own"));
	EXPECT_EQ(below_own->get_translation_domain(), StringName("own"));
	// Descendants hear of it before their ancestors; branches with their own domain do not.
	EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "C:2010", "P:2010" }));

	own->set_translation_domain_inherited();
	EXPECT_EQ(below_own->get_translation_domain(), StringName("game"));
}
