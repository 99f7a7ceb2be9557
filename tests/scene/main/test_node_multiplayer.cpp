// Multiplayer authority, remote-call settings, automatic translation and the translation domain.

#include "node_services_test.h"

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
	memdelete(n);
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
