#include "servers/physics_3d/physics_server_3d_extension.h"

#include "core/object/method_info.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace physics_ext3d_signature_tests {

struct Described {
	PropertyInfo info;
	int metadata = 0;
};

// The description of one declared type, built from its name alone.
Described described_type(const std::string &p_type) {
	static const std::map<std::string, std::pair<Variant::Type, int>> plain = {
		{ "bool", { Variant::BOOL, 0 } }, { "int", { Variant::INT, 3 } }, { "uint32_t", { Variant::INT, 7 } },
		{ "float", { Variant::FLOAT, 9 } }, { "RID", { Variant::RID, 0 } }, { "ObjectID", { Variant::INT, 8 } },
		{ "Vector3", { Variant::VECTOR3, 0 } }, { "Transform3D", { Variant::TRANSFORM3D, 0 } }, { "Basis", { Variant::BASIS, 0 } },
		{ "AABB", { Variant::AABB, 0 } }, { "Callable", { Variant::CALLABLE, 0 } }, { "Vector<Vector3>", { Variant::PACKED_VECTOR3_ARRAY, 0 } },
	};
	static const std::map<std::string, std::string> pointees = {
		{ "PhysicsServer3D::MotionResult", "PhysicsServer3DExtensionMotionResult" },
		{ "PhysicsDirectSpaceState3D::RayResult", "PhysicsServer3DExtensionRayResult" },
		{ "PhysicsDirectSpaceState3D::ShapeResult", "PhysicsServer3DExtensionShapeResult" },
		{ "PhysicsDirectSpaceState3D::ShapeRestInfo", "PhysicsServer3DExtensionShapeRestInfo" },
		{ "float", "float" }, { "int", "int32_t" }, { "Vector3", "void" },
	};
	auto inside = [&](const std::string &p_prefix) { return p_type.substr(p_prefix.size(), p_type.size() - p_prefix.size() - 1); };
	Described out;
	if (plain.count(p_type)) {
		out.info.type = plain.at(p_type).first;
		out.metadata = plain.at(p_type).second;
	} else if (p_type == "Variant") {
		out.info.type = Variant::NIL;
		out.info.usage = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT;
	} else if (p_type == "TypedArray<RID>") {
		out.info.type = Variant::ARRAY;
		out.info.hint = PROPERTY_HINT_ARRAY_TYPE;
		out.info.hint_string = "RID";
	} else if (p_type.rfind("OVExtensionPtr<", 0) == 0) {
		out.info.type = Variant::INT;
		out.info.hint = PROPERTY_HINT_INT_IS_POINTER;
		out.info.hint_string = String(pointees.at(inside("OVExtensionPtr<")).c_str());
	} else if (p_type.rfind("RequiredParam<", 0) == 0 || p_type.rfind("RequiredResult<", 0) == 0) {
		out.info.type = Variant::OBJECT;
		out.info.class_name = StringName(inside(p_type.substr(0, p_type.find('<') + 1)).c_str());
		out.metadata = 13;
	} else if (p_type.back() == '*') {
		out.info.type = Variant::OBJECT;
		out.info.class_name = StringName(p_type.substr(0, p_type.size() - 1).c_str());
	} else {
		// An enumeration: "Outer::Name" is described as "Outer.Name".
		const size_t colons = p_type.find("::");
		EXPECT_NE(colons, std::string::npos) << p_type;
		out.info.type = Variant::INT;
		out.info.usage = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM;
		out.info.class_name = StringName((p_type.substr(0, colons) + "." + p_type.substr(colons + 2)).c_str());
	}
	return out;
}

struct VirtualRow {
	MethodInfo (*engine)();
	const char *name;
	const char *args;
	const char *result;
	bool is_const;
};

#define PS3DX_CLASS_SERVER PhysicsServer3DExtension
#define PS3DX_CLASS_SPACE PhysicsDirectSpaceState3DExtension
#define PS3DX_CLASS_BODY PhysicsDirectBodyState3DExtension
#define PS3DX_ENGINE_INFO(m_class, m_name) &m_class::_ovvirtual_##m_name##_get_method_info
#define PS3DX_VIRTUAL_ROW(m_class, m_name, m_args, m_result, m_const) \
	{ PS3DX_ENGINE_INFO(PS3DX_CLASS_##m_class, m_name), #m_name, m_args, m_result, m_const },

const VirtualRow virtual_rows[] = {
#include "physics_extension_3d_virtuals.inc"
};

#undef PS3DX_VIRTUAL_ROW

std::vector<std::string> split_types(const std::string &p_list) {
	std::vector<std::string> out;
	size_t start = 0;
	while (start < p_list.size()) {
		size_t end = p_list.find(';', start);
		if (end == std::string::npos) {
			end = p_list.size();
		}
		out.push_back(p_list.substr(start, end - start));
		start = end + 1;
	}
	return out;
}

void expect_same(const PropertyInfo &p_engine, const PropertyInfo &p_expected) {
	EXPECT_EQ(p_engine.type, p_expected.type);
	EXPECT_EQ(p_engine.class_name, p_expected.class_name);
	EXPECT_EQ(p_engine.usage, p_expected.usage);
	if (p_expected.hint == PROPERTY_HINT_INT_IS_POINTER || p_expected.hint == PROPERTY_HINT_ARRAY_TYPE) {
		EXPECT_EQ(p_engine.hint, p_expected.hint);
		EXPECT_EQ(p_engine.hint_string, p_expected.hint_string);
	}
}

} // namespace physics_ext3d_signature_tests

using namespace physics_ext3d_signature_tests;

TEST(PhysicsExtension3DSignatures, EveryVirtualIsDescribedAndHashedAsExtensionsDeclareIt) {
	ASSERT_EQ(std::size(virtual_rows), 251u);
	for (const VirtualRow &row : virtual_rows) {
		SCOPED_TRACE(row.name);
		const MethodInfo engine = row.engine();
		MethodInfo expected;
		expected.name = row.name;
		expected.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_VIRTUAL_REQUIRED | (row.is_const ? METHOD_FLAG_CONST : 0);
		int result_metadata = 0;
		if (std::string(row.result) != "none") {
			const Described result = described_type(row.result);
			expected.return_val = result.info;
			result_metadata = result.metadata;
		}
		std::vector<int> metadata;
		for (const std::string &type : split_types(row.args)) {
			const Described arg = described_type(type);
			expected.arguments.push_back(arg.info);
			metadata.push_back(arg.metadata);
		}

		EXPECT_EQ(String(engine.name), String(row.name));
		EXPECT_EQ(engine.flags, expected.flags);
		expect_same(engine.return_val, expected.return_val);
		ASSERT_EQ(engine.arguments.size(), expected.arguments.size());
		for (int i = 0; i < (int)expected.arguments.size(); i++) {
			SCOPED_TRACE(i);
			expect_same(engine.arguments[i], expected.arguments[i]);
			EXPECT_EQ(engine.arguments_metadata[i], metadata[i]);
		}
		EXPECT_EQ(engine.return_val_metadata, result_metadata);
		EXPECT_EQ(engine.get_compatibility_hash(), expected.get_compatibility_hash());
	}
}
