#include "core/core_constants.h"
#include "core/math/math_defs.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_cache.h"
#include "tests/support/ovscript_analyzer_test.h"

#include <gtest/gtest.h>

#include <cmath>

using OVScriptGlobalsTest = OVScriptAnalyzerTest;

TEST_F(OVScriptGlobalsTest, InitIndexesEngineConstantsThenNumbersThenClasses) {
	// Engine constants come first, in table order.
	ASSERT_GT(CoreConstants::get_global_constant_count(), 0);
	for (int i = 0; i < 3; i++) {
		const StringName name = CoreConstants::get_global_constant_name(i);
		ASSERT_TRUE(language->global_indices.has(name));
		EXPECT_EQ(language->global_indices[name], i);
		EXPECT_EQ(int64_t(language->global_values[i]), CoreConstants::get_global_constant_value(i));
	}
	EXPECT_DOUBLE_EQ(double(language->get_any_global_constant("PI")), 3.141592653589793);
	EXPECT_DOUBLE_EQ(double(language->get_any_global_constant("TAU")), 6.283185307179586);
	EXPECT_TRUE(std::isinf(double(language->get_any_global_constant("INF"))));
	EXPECT_TRUE(std::isnan(double(language->get_any_global_constant("NAN"))));
	EXPECT_EQ(language->global_indices["TAU"], language->global_indices["PI"] + 1);

	// Every class is a wrapper that stands for it.
	const Variant node_class = language->get_any_global_constant("Node");
	OVScriptNativeClass *wrapper = Object::cast_to<OVScriptNativeClass>(node_class.get_validated_object());
	ASSERT_NE(wrapper, nullptr);
	EXPECT_EQ(wrapper->get_name(), StringName("Node"));
	EXPECT_EQ(language->global_values_ptr, language->global_values.ptr());
}

TEST_F(OVScriptGlobalsTest, NamedGlobalsWinOverIndexedOnes) {
	language->add_named_global_constant("PI", 3);
	language->add_named_global_constant("PI", 4);
	EXPECT_EQ(int(language->get_any_global_constant("PI")), 4);
	EXPECT_TRUE(language->has_any_global_constant("PI"));

	ErrorCapture capture;
	language->remove_named_global_constant("missing");
	EXPECT_TRUE(count_text(capture, "Condition \"!named_globals.has(p_name)\" is true.") > 0);
	EXPECT_TRUE(language->get_any_global_constant("missing").get_type() == Variant::NIL);
	EXPECT_TRUE(count_text(capture, "Could not find any global constant with name: missing.") > 0);
}

TEST_F(OVScriptGlobalsTest, NativeClassWrapperAnswersConstantsStaticsAndNew) {
	Ref<OVScriptNativeClass> node = memnew(OVScriptNativeClass("Node"));
	bool valid = false;
	const Variant constant = node->get("NOTIFICATION_READY", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(constant), int64_t(Node::NOTIFICATION_READY));

	// A method that is not static is not a property of the wrapper, nor callable through it.
	node->get("add_child", &valid);
	EXPECT_FALSE(valid);
	Callable::CallError ce;
	node->callp("add_child", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);

	Variant made = node->callp("new", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	Object *object = made.get_validated_object();
	ASSERT_NE(Object::cast_to<Node>(object), nullptr);
	memdelete(object);

	ErrorCapture capture;
	Ref<OVScriptNativeClass> missing = memnew(OVScriptNativeClass("NoSuchClass"));
	EXPECT_EQ(missing->_new().get_type(), Variant::NIL);
	EXPECT_TRUE(count_text(capture, "Class type: 'NoSuchClass' is not instantiable.") > 0);
}

TEST_F(OVScriptGlobalsTest, OrphanedSubclassesAreTakenOnce) {
	Ref<OVScript> inner;
	inner.instantiate();
	language->add_orphaned_subclass("res://a.ov::Inner", inner->get_instance_id());
	EXPECT_EQ(language->take_orphaned_subclass("res://a.ov::Inner"), inner);
	EXPECT_TRUE(language->take_orphaned_subclass("res://a.ov::Inner").is_null());
}

TEST_F(OVScriptGlobalsTest, ScriptInnerClassLookupAndCanonicalPaths) {
	Ref<OVScript> root;
	root.instantiate();
	root->source_path = "res://a.ov";
	root->qualified_name = "res://a.ov";
	Ref<OVScript> a;
	a.instantiate();
	a->outer = root.ptr();
	a->qualified_name = "res://a.ov::A";
	Ref<OVScript> b;
	b.instantiate();
	b->outer = a.ptr();
	b->qualified_name = "res://a.ov::A::B";
	root->inner_classes["A"] = a;
	a->inner_classes["B"] = b;

	EXPECT_EQ(root->find_inner_class("::A::B"), b.ptr());
	EXPECT_EQ(root->find_inner_class("::A::C"), nullptr);
	EXPECT_EQ(b->find_inner_class("A"), a.ptr()); // Asked of the outer class.
	EXPECT_EQ(root->find_inner_class("res://a.ov::A::B"), b.ptr());
	EXPECT_TRUE(root->contains_class(b.ptr()));
	EXPECT_FALSE(b->contains_class(root.ptr()));

	EXPECT_EQ(to_std(OVScript::canonical_source_path("res://a/b.ovc")), "res://a/b.ov");
	EXPECT_EQ(to_std(OVScript::canonical_source_path("res://a/b.txt")), "res://a/b.txt");

	Ref<OVScript> fresh;
	fresh.instantiate();
	EXPECT_EQ(to_std(fresh->get_source_path()), "ovscript://" + std::to_string(uint64_t(fresh->get_instance_id())) + ".ov");
	root->inner_classes.clear();
	a->inner_classes.clear();
}

TEST_F(OVScriptGlobalsTest, CacheKeepsMissingFilesOutAndDropsDependentParses) {
	Error err = OK;
	Ref<OVScriptParserRef> missing = OVScriptCache::get_parser("res://missing.ov", OVScriptParserRef::EMPTY, err);
	EXPECT_TRUE(missing.is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(OVScriptCache::has_parser("res://missing.ov"));

	write_script("a.ov", "var x = 1\n");
	write_script("b.ov", "var y = 2\n");
	write_script("c.ov", "var z = 3\n");
	Ref<OVScriptParserRef> a = OVScriptCache::get_parser("res://a.ov", OVScriptParserRef::EMPTY, err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(a->get_status(), OVScriptParserRef::EMPTY);
	Ref<OVScriptParserRef> b = OVScriptCache::get_parser("res://b.ov", OVScriptParserRef::PARSED, err, "res://c.ov");
	Ref<OVScriptParserRef> a_again = OVScriptCache::get_parser("res://a.ov", OVScriptParserRef::PARSED, err, "res://b.ov");
	EXPECT_EQ(a_again, a);
	EXPECT_EQ(a->get_status(), OVScriptParserRef::PARSED);
	Ref<OVScriptParserRef> c = OVScriptCache::get_parser("res://c.ov", OVScriptParserRef::EMPTY, err);

	// a's parse was used by b, b's by c: dropping a drops all three.
	OVScriptCache::remove_parser("res://a.ov");
	EXPECT_FALSE(OVScriptCache::has_parser("res://a.ov"));
	EXPECT_FALSE(OVScriptCache::has_parser("res://b.ov"));
	EXPECT_FALSE(OVScriptCache::has_parser("res://c.ov"));
	// Whoever holds them may still use them.
	EXPECT_NE(a->get_parser()->get_root_class(), nullptr);
}

TEST_F(OVScriptGlobalsTest, CacheReadersReportUnreadableFiles) {
	ErrorCapture capture;
	write_file(project_dir.file("bad.ov"), std::string("var s = \"\xff\xfe\"\n"));
	EXPECT_TRUE(OVScriptCache::get_source_code("res://bad.ov").is_empty());
	EXPECT_TRUE(count_text(capture, "Script 'res://bad.ov' contains invalid unicode (UTF-8), so it was not loaded. Please ensure that scripts are saved in valid UTF-8 unicode.") > 0);

	EXPECT_TRUE(OVScriptCache::get_binary_tokens("res://none.ovc").is_empty());
	EXPECT_TRUE(count_text(capture, "Failed to open binary OVScript file 'res://none.ovc'.") > 0);

	write_file(project_dir.file("empty.ovc"), std::string());
	Error err = OK;
	EXPECT_TRUE(OVScriptCache::get_outline_script("res://empty.ovc", err).is_null());
	EXPECT_EQ(err, ERR_FILE_CANT_READ);

	OVScriptCache::add_static_script(Ref<OVScript>());
	EXPECT_TRUE(count_text(capture, "Trying to cache empty script as static.") > 0);
	Ref<OVScript> uncompiled;
	uncompiled.instantiate();
	OVScriptCache::add_static_script(uncompiled);
	EXPECT_TRUE(count_text(capture, "Trying to cache non-compiled script as static.") > 0);
}
