// The virtual machine's direct paths: calls that reach a script function of
// a script class or instance without the object registry, and reads and
// writes of plain member variables of an instance. Each must reach exactly
// what the generic path would, whatever the base holds at that moment.

#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_instance.h"
#include "scene/main/node.h"
#include "tests/support/ovscript_instance_test.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Call sites that the cases below feed different bases.
const char *const vm_direct_caller =
		"static func call_who(o):\n"
		"\treturn o.who()\n"
		"static func call_s(o):\n"
		"\treturn o.s()\n"
		"static func read_v(o):\n"
		"\treturn o.v\n"
		"static func write_v(o, x):\n"
		"\to.v = x\n"
		"\treturn o.v\n";

Variant vm_direct_run(const Ref<OVScript> &p_script, const char *p_function, std::vector<Variant> p_args) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Callable::CallError error;
	const Variant result = p_script->callp(StringName(p_function), pointers.data(), int(pointers.size()), error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_function;
	return result;
}

std::string vm_direct_text(const Variant &p_value) {
	return to_std(Variant::get_type_name(p_value.get_type())) + ":" + to_std(p_value.stringify());
}

// A new RefCounted object running p_script, held by the returned value.
Variant vm_direct_instance(const Ref<OVScript> &p_script) {
	Ref<RefCounted> object;
	object.instantiate();
	object->set_script(Variant(p_script.ptr()));
	EXPECT_NE(object->get_script_instance(), nullptr);
	return Variant(object.ptr());
}

} // namespace

using OVScriptVMDirectTest = OVScriptInstanceTest;

TEST_F(OVScriptVMDirectTest, OneCallSiteFollowsWhateverItsBaseHolds) {
	Ref<OVScript> caller = compile_script("direct_caller.ov", vm_direct_caller);
	Ref<OVScript> a = compile_script("direct_a.ov",
			"extends RefCounted\nvar a = 1\nvar v = \"va\"\nfunc who():\n\treturn \"a\"\nstatic func s():\n\treturn \"sa\"\n");
	Ref<OVScript> b = compile_script("direct_b.ov",
			"extends \"res://direct_a.ov\"\nvar v2: float = 0.5\nfunc who():\n\treturn \"b\"\n");
	Ref<OVScript> typed = compile_script("direct_typed.ov",
			"extends RefCounted\nvar v: float = 0.5\nvar w: int:\n\tset(x):\n\t\tw = x * 2\n");
	ASSERT_TRUE(caller.is_valid() && a.is_valid() && b.is_valid() && typed.is_valid());
	Ref<RefCounted> plain_object;
	plain_object.instantiate();
	const Variant plain = Variant(plain_object.ptr());

	const struct {
		const char *name;
		const char *function;
		std::vector<Variant> args;
		std::string expected;
		std::string error; // Text the reported error must contain; empty: none.
	} cases[] = {
		{ "instance method", "call_who", { vm_direct_instance(a) }, "String:a", "" },
		{ "override in a derived script", "call_who", { vm_direct_instance(b) }, "String:b", "" },
		{ "static function through the class", "call_s", { Variant(a.ptr()) }, "String:sa", "" },
		{ "static function inherited by the class", "call_s", { Variant(b.ptr()) }, "String:sa", "" },
		{ "engine method of a script instance", "call_who", { plain }, "Nil:<null>", "Error calling method 'who'" },
		{ "member of the base script", "read_v", { vm_direct_instance(b) }, "String:va", "" },
		{ "member at another index", "read_v", { vm_direct_instance(typed) }, "float:0.5", "" },
		{ "typed member converts", "write_v", { vm_direct_instance(typed), 3 }, "float:3.0", "" },
		{ "typed member refuses", "write_v", { vm_direct_instance(typed), Array() }, "Nil:<null>", "Invalid assignment of property or key 'v'" },
		{ "missing member", "read_v", { plain }, "Nil:<null>", "Invalid access to property or key 'v'" },
	};
	for (const auto &test : cases) {
		SCOPED_TRACE(test.name);
		ErrorCapture capture;
		EXPECT_EQ(vm_direct_text(vm_direct_run(caller, test.function, test.args)), test.expected);
		if (test.error.empty()) {
			EXPECT_TRUE(capture.errors.empty()) << (capture.errors.empty() ? "" : capture.errors[0].error);
		} else {
			ASSERT_EQ(capture.errors.size(), 1u);
			EXPECT_NE(capture.errors[0].error.find(test.error), std::string::npos) << capture.errors[0].error;
		}
	}

	// A setter still runs: only plain members are written directly.
	const Variant with_setter = vm_direct_instance(typed);
	Ref<OVScript> setter_caller = compile_script("direct_setter.ov", "static func f(o):\n\to.w = 4\n\treturn o.w\n");
	EXPECT_EQ(vm_direct_text(vm_direct_run(setter_caller, "f", { with_setter })), "int:8");
}

TEST_F(OVScriptVMDirectTest, CallSiteReachesTheFunctionsOfAReloadedOrReplacedScript) {
	Ref<OVScript> caller = compile_script("direct_caller.ov", vm_direct_caller);
	Ref<OVScript> target;
	target.instantiate();
	target->set_source_code("extends RefCounted\nfunc who():\n\treturn \"one\"\n");
	ASSERT_EQ(target->reload(), OK);
	const Variant object = vm_direct_instance(target);
	EXPECT_EQ(vm_direct_text(vm_direct_run(caller, "call_who", { object })), "String:one");

	target->set_source_code("extends RefCounted\nfunc who():\n\treturn \"two\"\n");
	ASSERT_EQ(target->reload(true), OK);
	EXPECT_EQ(vm_direct_text(vm_direct_run(caller, "call_who", { object })), "String:two");

	// The same object given another script.
	Ref<OVScript> other = compile_script("direct_other.ov", "extends RefCounted\nfunc who():\n\treturn \"other\"\n");
	Object::cast_to<Object>(object.get_validated_object())->set_script(Variant(other.ptr()));
	EXPECT_EQ(vm_direct_text(vm_direct_run(caller, "call_who", { object })), "String:other");
}

TEST_F(OVScriptVMDirectTest, MethodKeepsItsInstanceAliveAfterTheLastOutsideReferenceGoes) {
	// drop() clears the only reference held elsewhere, then calls a method of
	// the same instance that reads a member: the call's own frame keeps it.
	Ref<OVScript> script = compile_script("direct_drop.ov",
			"extends RefCounted\n"
			"var value = 7\n"
			"var box\n"
			"func drop(holder):\n"
			"\tholder.box = null\n"
			"\treturn keep() + keep()\n"
			"func keep():\n"
			"\treturn value\n");
	ASSERT_TRUE(script.is_valid());
	const Variant holder = vm_direct_instance(script);
	Variant object = vm_direct_instance(script);
	holder.get_validated_object()->set("box", object);
	Object *raw = object.get_validated_object();
	const ObjectID id = raw->get_instance_id();
	object = Variant();

	const Variant *args[1] = { &holder };
	Callable::CallError error;
	const Variant result = raw->callp("drop", args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(vm_direct_text(result), "int:14");
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr); // Freed once the call ended.
}

TEST_F(OVScriptVMDirectTest, MethodCallOnSelfAfterFreeReportsTheFreedInstance) {
	Ref<OVScript> script = compile_script("direct_free.ov",
			"extends Node\n"
			"func f():\n"
			"\tcall(\"free\")\n"
			"\treturn who()\n"
			"func who():\n"
			"\treturn 1\n");
	ASSERT_TRUE(script.is_valid());
	Node *node = memnew(Node);
	node->set_script(Variant(script.ptr()));
	const ObjectID id = node->get_instance_id();
	ErrorCapture capture;
	Callable::CallError error;
	const Variant result = node->callp("f", nullptr, 0, error);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(vm_direct_text(result), "Nil:<null>");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_NE(capture.errors[0].error.find("Error calling method 'who'"), std::string::npos) << capture.errors[0].error;
}
