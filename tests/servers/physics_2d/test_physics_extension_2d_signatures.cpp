#include "physics_extension_2d_fixture.h"

#include "core/object/method_bind.h"

#include "core/object/method_info.h"

#include <cmath>
#include <map>
#include <string>
#include <thread>

namespace physics_ext2d_tests {

/*************************************************************************/
/*  Signature descriptions of every overridable virtual                  */
/*************************************************************************/

// The description a native extension declares a virtual by, built here
// from the type names alone, independently of the engine's type traits.
PropertyInfo described(const std::string &p_type) {
	static const std::map<std::string, Variant::Type> plain = {
		{ "RID", Variant::RID }, { "bool", Variant::BOOL }, { "int", Variant::INT }, { "uint32_t", Variant::INT },
		{ "float", Variant::FLOAT }, { "Vector2", Variant::VECTOR2 }, { "Transform2D", Variant::TRANSFORM2D },
		{ "Callable", Variant::CALLABLE }, { "ObjectID", Variant::INT }, { "PackedVector2Array", Variant::PACKED_VECTOR2_ARRAY },
	};
	static const std::map<std::string, std::string> pointees = {
		{ "Vector2*", "void" }, { "int*", "int32_t" }, { "float*", "float" },
		{ "RayResult*", "PhysicsServer2DExtensionRayResult" }, { "ShapeResult*", "PhysicsServer2DExtensionShapeResult" },
		{ "ShapeRestInfo*", "PhysicsServer2DExtensionShapeRestInfo" }, { "MotionResult*", "PhysicsServer2DExtensionMotionResult" },
	};
	PropertyInfo info;
	if (plain.count(p_type)) {
		info.type = plain.at(p_type);
	} else if (p_type == "Variant") {
		info.type = Variant::NIL;
		info.usage = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT;
	} else if (p_type == "TypedArray<RID>") {
		info.type = Variant::ARRAY;
		info.hint = PROPERTY_HINT_ARRAY_TYPE;
		info.hint_string = "RID";
	} else if (pointees.count(p_type)) {
		info.type = Variant::INT;
		info.hint = PROPERTY_HINT_INT_IS_POINTER;
		info.hint_string = String(pointees.at(p_type).c_str());
	} else if (p_type.back() == '*') {
		info.type = Variant::OBJECT;
		info.class_name = StringName(p_type.substr(0, p_type.size() - 1).c_str());
	} else {
		// An enumeration of the server.
		info.type = Variant::INT;
		info.usage = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM;
		info.class_name = StringName(("PhysicsServer2D." + p_type).c_str());
	}
	return info;
}

MethodInfo described(const char *p_name, const std::string &p_args, const std::string &p_result, bool p_const) {
	MethodInfo info;
	info.name = p_name;
	info.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_VIRTUAL_REQUIRED | (p_const ? METHOD_FLAG_CONST : 0);
	if (p_result != "void") {
		info.return_val = described(p_result);
	}
	size_t start = 0;
	while (start < p_args.size()) {
		size_t end = p_args.find(' ', start);
		if (end == std::string::npos) {
			end = p_args.size();
		}
		info.arguments.push_back(described(p_args.substr(start, end - start)));
		start = end + 1;
	}
	return info;
}

struct VirtualRow {
	MethodInfo (*engine)();
	const char *name;
	const char *args;
	const char *result;
	bool is_const;
};

const VirtualRow virtual_rows[] = {
		{ &PhysicsServer2DExtension::_ovvirtual__world_boundary_shape_create_get_method_info, "_world_boundary_shape_create", "", "RID", false },
		{ &PhysicsServer2DExtension::_ovvirtual__separation_ray_shape_create_get_method_info, "_separation_ray_shape_create", "", "RID", false },
		{ &PhysicsServer2DExtension::_ovvirtual__segment_shape_create_get_method_info, "_segment_shape_create", "", "RID", false },
		{ &PhysicsServer2DExtension::_ovvirtual__circle_shape_create_get_method_info, "_circle_shape_create", "", "RID", false },
		{ &PhysicsServer2DExtension::_ovvirtual__rectangle_shape_create_get_method_info, "_rectangle_shape_create", "", "RID", false },
		{ &PhysicsServer2DExtension::_ovvirtual__capsule_shape_create_get_method_info, "_capsule_shape_create", "", "RID", false },
		{ &PhysicsServer2DExtension::_ovvirtual__convex_polygon_shape_create_get_method_info, "_convex_polygon_shape_create", "", "RID", false },
		{ &PhysicsServer2DExtension::_ovvirtual__concave_polygon_shape_create_get_method_info, "_concave_polygon_shape_create", "", "RID", false },
		{ &PhysicsServer2DExtension::_ovvirtual__shape_set_data_get_method_info, "_shape_set_data", "RID Variant", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__shape_set_custom_solver_bias_get_method_info, "_shape_set_custom_solver_bias", "RID float", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__shape_get_type_get_method_info, "_shape_get_type", "RID", "ShapeType", true },
		{ &PhysicsServer2DExtension::_ovvirtual__shape_get_data_get_method_info, "_shape_get_data", "RID", "Variant", true },
		{ &PhysicsServer2DExtension::_ovvirtual__shape_get_custom_solver_bias_get_method_info, "_shape_get_custom_solver_bias", "RID", "float", true },
		{ &PhysicsServer2DExtension::_ovvirtual__shape_collide_get_method_info, "_shape_collide", "RID Transform2D Vector2 RID Transform2D Vector2 Vector2* int int*", "bool", false },
		{ &PhysicsServer2DExtension::_ovvirtual__space_create_get_method_info, "_space_create", "", "RID", false },
		{ &PhysicsServer2DExtension::_ovvirtual__space_set_active_get_method_info, "_space_set_active", "RID bool", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__space_is_active_get_method_info, "_space_is_active", "RID", "bool", true },
		{ &PhysicsServer2DExtension::_ovvirtual__space_set_param_get_method_info, "_space_set_param", "RID SpaceParameter float", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__space_get_param_get_method_info, "_space_get_param", "RID SpaceParameter", "float", true },
		{ &PhysicsServer2DExtension::_ovvirtual__space_get_direct_state_get_method_info, "_space_get_direct_state", "RID", "PhysicsDirectSpaceState2D*", false },
		{ &PhysicsServer2DExtension::_ovvirtual__space_set_debug_contacts_get_method_info, "_space_set_debug_contacts", "RID int", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__space_get_contacts_get_method_info, "_space_get_contacts", "RID", "PackedVector2Array", true },
		{ &PhysicsServer2DExtension::_ovvirtual__space_get_contact_count_get_method_info, "_space_get_contact_count", "RID", "int", true },
		{ &PhysicsServer2DExtension::_ovvirtual__area_create_get_method_info, "_area_create", "", "RID", false },
		{ &PhysicsServer2DExtension::_ovvirtual__area_set_space_get_method_info, "_area_set_space", "RID RID", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__area_get_space_get_method_info, "_area_get_space", "RID", "RID", true },
		{ &PhysicsServer2DExtension::_ovvirtual__area_add_shape_get_method_info, "_area_add_shape", "RID RID Transform2D bool", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__area_set_shape_get_method_info, "_area_set_shape", "RID int RID", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__area_set_shape_transform_get_method_info, "_area_set_shape_transform", "RID int Transform2D", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__area_get_shape_count_get_method_info, "_area_get_shape_count", "RID", "int", true },
		{ &PhysicsServer2DExtension::_ovvirtual__area_get_shape_get_method_info, "_area_get_shape", "RID int", "RID", true },
		{ &PhysicsServer2DExtension::_ovvirtual__area_get_shape_transform_get_method_info, "_area_get_shape_transform", "RID int", "Transform2D", true },
		{ &PhysicsServer2DExtension::_ovvirtual__area_remove_shape_get_method_info, "_area_remove_shape", "RID int", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__area_clear_shapes_get_method_info, "_area_clear_shapes", "RID", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__area_set_shape_disabled_get_method_info, "_area_set_shape_disabled", "RID int bool", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__area_attach_object_instance_id_get_method_info, "_area_attach_object_instance_id", "RID ObjectID", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__area_get_object_instance_id_get_method_info, "_area_get_object_instance_id", "RID", "ObjectID", true },
		{ &PhysicsServer2DExtension::_ovvirtual__area_attach_canvas_instance_id_get_method_info, "_area_attach_canvas_instance_id", "RID ObjectID", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__area_get_canvas_instance_id_get_method_info, "_area_get_canvas_instance_id", "RID", "ObjectID", true },
		{ &PhysicsServer2DExtension::_ovvirtual__area_set_param_get_method_info, "_area_set_param", "RID AreaParameter Variant", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__area_set_transform_get_method_info, "_area_set_transform", "RID Transform2D", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__area_get_param_get_method_info, "_area_get_param", "RID AreaParameter", "Variant", true },
		{ &PhysicsServer2DExtension::_ovvirtual__area_get_transform_get_method_info, "_area_get_transform", "RID", "Transform2D", true },
		{ &PhysicsServer2DExtension::_ovvirtual__area_set_collision_layer_get_method_info, "_area_set_collision_layer", "RID uint32_t", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__area_get_collision_layer_get_method_info, "_area_get_collision_layer", "RID", "uint32_t", true },
		{ &PhysicsServer2DExtension::_ovvirtual__area_set_collision_mask_get_method_info, "_area_set_collision_mask", "RID uint32_t", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__area_get_collision_mask_get_method_info, "_area_get_collision_mask", "RID", "uint32_t", true },
		{ &PhysicsServer2DExtension::_ovvirtual__area_set_monitorable_get_method_info, "_area_set_monitorable", "RID bool", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__area_set_pickable_get_method_info, "_area_set_pickable", "RID bool", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__area_set_monitor_callback_get_method_info, "_area_set_monitor_callback", "RID Callable", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__area_set_area_monitor_callback_get_method_info, "_area_set_area_monitor_callback", "RID Callable", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_create_get_method_info, "_body_create", "", "RID", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_space_get_method_info, "_body_set_space", "RID RID", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_get_space_get_method_info, "_body_get_space", "RID", "RID", true },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_mode_get_method_info, "_body_set_mode", "RID BodyMode", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_get_mode_get_method_info, "_body_get_mode", "RID", "BodyMode", true },
		{ &PhysicsServer2DExtension::_ovvirtual__body_add_shape_get_method_info, "_body_add_shape", "RID RID Transform2D bool", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_shape_get_method_info, "_body_set_shape", "RID int RID", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_shape_transform_get_method_info, "_body_set_shape_transform", "RID int Transform2D", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_get_shape_count_get_method_info, "_body_get_shape_count", "RID", "int", true },
		{ &PhysicsServer2DExtension::_ovvirtual__body_get_shape_get_method_info, "_body_get_shape", "RID int", "RID", true },
		{ &PhysicsServer2DExtension::_ovvirtual__body_get_shape_transform_get_method_info, "_body_get_shape_transform", "RID int", "Transform2D", true },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_shape_disabled_get_method_info, "_body_set_shape_disabled", "RID int bool", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_shape_as_one_way_collision_get_method_info, "_body_set_shape_as_one_way_collision", "RID int bool float", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_remove_shape_get_method_info, "_body_remove_shape", "RID int", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_clear_shapes_get_method_info, "_body_clear_shapes", "RID", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_attach_object_instance_id_get_method_info, "_body_attach_object_instance_id", "RID ObjectID", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_get_object_instance_id_get_method_info, "_body_get_object_instance_id", "RID", "ObjectID", true },
		{ &PhysicsServer2DExtension::_ovvirtual__body_attach_canvas_instance_id_get_method_info, "_body_attach_canvas_instance_id", "RID ObjectID", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_get_canvas_instance_id_get_method_info, "_body_get_canvas_instance_id", "RID", "ObjectID", true },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_continuous_collision_detection_mode_get_method_info, "_body_set_continuous_collision_detection_mode", "RID CCDMode", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_get_continuous_collision_detection_mode_get_method_info, "_body_get_continuous_collision_detection_mode", "RID", "CCDMode", true },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_collision_layer_get_method_info, "_body_set_collision_layer", "RID uint32_t", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_get_collision_layer_get_method_info, "_body_get_collision_layer", "RID", "uint32_t", true },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_collision_mask_get_method_info, "_body_set_collision_mask", "RID uint32_t", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_get_collision_mask_get_method_info, "_body_get_collision_mask", "RID", "uint32_t", true },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_collision_priority_get_method_info, "_body_set_collision_priority", "RID float", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_get_collision_priority_get_method_info, "_body_get_collision_priority", "RID", "float", true },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_param_get_method_info, "_body_set_param", "RID BodyParameter Variant", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_get_param_get_method_info, "_body_get_param", "RID BodyParameter", "Variant", true },
		{ &PhysicsServer2DExtension::_ovvirtual__body_reset_mass_properties_get_method_info, "_body_reset_mass_properties", "RID", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_state_get_method_info, "_body_set_state", "RID BodyState Variant", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_get_state_get_method_info, "_body_get_state", "RID BodyState", "Variant", true },
		{ &PhysicsServer2DExtension::_ovvirtual__body_apply_central_impulse_get_method_info, "_body_apply_central_impulse", "RID Vector2", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_apply_torque_impulse_get_method_info, "_body_apply_torque_impulse", "RID float", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_apply_impulse_get_method_info, "_body_apply_impulse", "RID Vector2 Vector2", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_apply_central_force_get_method_info, "_body_apply_central_force", "RID Vector2", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_apply_force_get_method_info, "_body_apply_force", "RID Vector2 Vector2", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_apply_torque_get_method_info, "_body_apply_torque", "RID float", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_add_constant_central_force_get_method_info, "_body_add_constant_central_force", "RID Vector2", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_add_constant_force_get_method_info, "_body_add_constant_force", "RID Vector2 Vector2", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_add_constant_torque_get_method_info, "_body_add_constant_torque", "RID float", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_constant_force_get_method_info, "_body_set_constant_force", "RID Vector2", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_get_constant_force_get_method_info, "_body_get_constant_force", "RID", "Vector2", true },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_constant_torque_get_method_info, "_body_set_constant_torque", "RID float", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_get_constant_torque_get_method_info, "_body_get_constant_torque", "RID", "float", true },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_axis_velocity_get_method_info, "_body_set_axis_velocity", "RID Vector2", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_add_collision_exception_get_method_info, "_body_add_collision_exception", "RID RID", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_remove_collision_exception_get_method_info, "_body_remove_collision_exception", "RID RID", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_get_collision_exceptions_get_method_info, "_body_get_collision_exceptions", "RID", "TypedArray<RID>", true },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_max_contacts_reported_get_method_info, "_body_set_max_contacts_reported", "RID int", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_get_max_contacts_reported_get_method_info, "_body_get_max_contacts_reported", "RID", "int", true },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_contacts_reported_depth_threshold_get_method_info, "_body_set_contacts_reported_depth_threshold", "RID float", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_get_contacts_reported_depth_threshold_get_method_info, "_body_get_contacts_reported_depth_threshold", "RID", "float", true },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_omit_force_integration_get_method_info, "_body_set_omit_force_integration", "RID bool", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_is_omitting_force_integration_get_method_info, "_body_is_omitting_force_integration", "RID", "bool", true },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_state_sync_callback_get_method_info, "_body_set_state_sync_callback", "RID Callable", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_force_integration_callback_get_method_info, "_body_set_force_integration_callback", "RID Callable Variant", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_collide_shape_get_method_info, "_body_collide_shape", "RID int RID Transform2D Vector2 Vector2* int int*", "bool", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_set_pickable_get_method_info, "_body_set_pickable", "RID bool", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_get_direct_state_get_method_info, "_body_get_direct_state", "RID", "PhysicsDirectBodyState2D*", false },
		{ &PhysicsServer2DExtension::_ovvirtual__body_test_motion_get_method_info, "_body_test_motion", "RID Transform2D Vector2 float bool bool MotionResult*", "bool", true },
		{ &PhysicsServer2DExtension::_ovvirtual__joint_create_get_method_info, "_joint_create", "", "RID", false },
		{ &PhysicsServer2DExtension::_ovvirtual__joint_clear_get_method_info, "_joint_clear", "RID", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__joint_set_param_get_method_info, "_joint_set_param", "RID JointParam float", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__joint_get_param_get_method_info, "_joint_get_param", "RID JointParam", "float", true },
		{ &PhysicsServer2DExtension::_ovvirtual__joint_disable_collisions_between_bodies_get_method_info, "_joint_disable_collisions_between_bodies", "RID bool", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__joint_is_disabled_collisions_between_bodies_get_method_info, "_joint_is_disabled_collisions_between_bodies", "RID", "bool", true },
		{ &PhysicsServer2DExtension::_ovvirtual__joint_make_pin_get_method_info, "_joint_make_pin", "RID Vector2 RID RID", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__joint_make_groove_get_method_info, "_joint_make_groove", "RID Vector2 Vector2 Vector2 RID RID", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__joint_make_damped_spring_get_method_info, "_joint_make_damped_spring", "RID Vector2 Vector2 RID RID", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__pin_joint_set_param_get_method_info, "_pin_joint_set_param", "RID PinJointParam float", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__pin_joint_get_param_get_method_info, "_pin_joint_get_param", "RID PinJointParam", "float", true },
		{ &PhysicsServer2DExtension::_ovvirtual__pin_joint_set_flag_get_method_info, "_pin_joint_set_flag", "RID PinJointFlag bool", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__pin_joint_get_flag_get_method_info, "_pin_joint_get_flag", "RID PinJointFlag", "bool", true },
		{ &PhysicsServer2DExtension::_ovvirtual__damped_spring_joint_set_param_get_method_info, "_damped_spring_joint_set_param", "RID DampedSpringParam float", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__damped_spring_joint_get_param_get_method_info, "_damped_spring_joint_get_param", "RID DampedSpringParam", "float", true },
		{ &PhysicsServer2DExtension::_ovvirtual__joint_get_type_get_method_info, "_joint_get_type", "RID", "JointType", true },
		{ &PhysicsServer2DExtension::_ovvirtual__free_rid_get_method_info, "_free_rid", "RID", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__set_active_get_method_info, "_set_active", "bool", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__init_get_method_info, "_init", "", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__step_get_method_info, "_step", "float", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__sync_get_method_info, "_sync", "", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__flush_queries_get_method_info, "_flush_queries", "", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__end_sync_get_method_info, "_end_sync", "", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__finish_get_method_info, "_finish", "", "void", false },
		{ &PhysicsServer2DExtension::_ovvirtual__is_flushing_queries_get_method_info, "_is_flushing_queries", "", "bool", true },
		{ &PhysicsServer2DExtension::_ovvirtual__get_process_info_get_method_info, "_get_process_info", "ProcessInfo", "int", false },
		{ &PhysicsDirectSpaceState2DExtension::_ovvirtual__intersect_ray_get_method_info, "_intersect_ray", "Vector2 Vector2 uint32_t bool bool bool RayResult*", "bool", false },
		{ &PhysicsDirectSpaceState2DExtension::_ovvirtual__intersect_point_get_method_info, "_intersect_point", "Vector2 ObjectID uint32_t bool bool ShapeResult* int", "int", false },
		{ &PhysicsDirectSpaceState2DExtension::_ovvirtual__intersect_shape_get_method_info, "_intersect_shape", "RID Transform2D Vector2 float uint32_t bool bool ShapeResult* int", "int", false },
		{ &PhysicsDirectSpaceState2DExtension::_ovvirtual__cast_motion_get_method_info, "_cast_motion", "RID Transform2D Vector2 float uint32_t bool bool float* float*", "bool", false },
		{ &PhysicsDirectSpaceState2DExtension::_ovvirtual__collide_shape_get_method_info, "_collide_shape", "RID Transform2D Vector2 float uint32_t bool bool Vector2* int int*", "bool", false },
		{ &PhysicsDirectSpaceState2DExtension::_ovvirtual__rest_info_get_method_info, "_rest_info", "RID Transform2D Vector2 float uint32_t bool bool ShapeRestInfo*", "bool", false },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_total_gravity_get_method_info, "_get_total_gravity", "", "Vector2", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_total_linear_damp_get_method_info, "_get_total_linear_damp", "", "float", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_total_angular_damp_get_method_info, "_get_total_angular_damp", "", "float", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_center_of_mass_get_method_info, "_get_center_of_mass", "", "Vector2", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_center_of_mass_local_get_method_info, "_get_center_of_mass_local", "", "Vector2", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_inverse_mass_get_method_info, "_get_inverse_mass", "", "float", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_inverse_inertia_get_method_info, "_get_inverse_inertia", "", "float", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__set_linear_velocity_get_method_info, "_set_linear_velocity", "Vector2", "void", false },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_linear_velocity_get_method_info, "_get_linear_velocity", "", "Vector2", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__set_angular_velocity_get_method_info, "_set_angular_velocity", "float", "void", false },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_angular_velocity_get_method_info, "_get_angular_velocity", "", "float", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__set_transform_get_method_info, "_set_transform", "Transform2D", "void", false },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_transform_get_method_info, "_get_transform", "", "Transform2D", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_velocity_at_local_position_get_method_info, "_get_velocity_at_local_position", "Vector2", "Vector2", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__apply_central_impulse_get_method_info, "_apply_central_impulse", "Vector2", "void", false },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__apply_torque_impulse_get_method_info, "_apply_torque_impulse", "float", "void", false },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__apply_impulse_get_method_info, "_apply_impulse", "Vector2 Vector2", "void", false },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__apply_central_force_get_method_info, "_apply_central_force", "Vector2", "void", false },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__apply_force_get_method_info, "_apply_force", "Vector2 Vector2", "void", false },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__apply_torque_get_method_info, "_apply_torque", "float", "void", false },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__add_constant_central_force_get_method_info, "_add_constant_central_force", "Vector2", "void", false },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__add_constant_force_get_method_info, "_add_constant_force", "Vector2 Vector2", "void", false },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__add_constant_torque_get_method_info, "_add_constant_torque", "float", "void", false },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__set_constant_force_get_method_info, "_set_constant_force", "Vector2", "void", false },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_constant_force_get_method_info, "_get_constant_force", "", "Vector2", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__set_constant_torque_get_method_info, "_set_constant_torque", "float", "void", false },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_constant_torque_get_method_info, "_get_constant_torque", "", "float", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__set_sleep_state_get_method_info, "_set_sleep_state", "bool", "void", false },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__is_sleeping_get_method_info, "_is_sleeping", "", "bool", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__set_collision_layer_get_method_info, "_set_collision_layer", "uint32_t", "void", false },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_collision_layer_get_method_info, "_get_collision_layer", "", "uint32_t", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__set_collision_mask_get_method_info, "_set_collision_mask", "uint32_t", "void", false },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_collision_mask_get_method_info, "_get_collision_mask", "", "uint32_t", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_contact_count_get_method_info, "_get_contact_count", "", "int", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_contact_local_position_get_method_info, "_get_contact_local_position", "int", "Vector2", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_contact_local_normal_get_method_info, "_get_contact_local_normal", "int", "Vector2", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_contact_local_shape_get_method_info, "_get_contact_local_shape", "int", "int", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_contact_local_velocity_at_position_get_method_info, "_get_contact_local_velocity_at_position", "int", "Vector2", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_contact_collider_get_method_info, "_get_contact_collider", "int", "RID", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_contact_collider_position_get_method_info, "_get_contact_collider_position", "int", "Vector2", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_contact_collider_id_get_method_info, "_get_contact_collider_id", "int", "ObjectID", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_contact_collider_object_get_method_info, "_get_contact_collider_object", "int", "Object*", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_contact_collider_shape_get_method_info, "_get_contact_collider_shape", "int", "int", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_contact_collider_velocity_at_position_get_method_info, "_get_contact_collider_velocity_at_position", "int", "Vector2", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_contact_impulse_get_method_info, "_get_contact_impulse", "int", "Vector2", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_step_get_method_info, "_get_step", "", "float", true },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__integrate_forces_get_method_info, "_integrate_forces", "", "void", false },
		{ &PhysicsDirectBodyState2DExtension::_ovvirtual__get_space_state_get_method_info, "_get_space_state", "", "PhysicsDirectSpaceState2D*", false },
};

} // namespace physics_ext2d_tests

using namespace physics_ext2d_tests;

TEST(PhysicsExtension2DSignatures, EveryVirtualHasTheDeclaredSignatureAndItsHash) {
	ASSERT_EQ(std::size(virtual_rows), 192u);
	for (const VirtualRow &row : virtual_rows) {
		SCOPED_TRACE(row.name);
		const MethodInfo engine = row.engine();
		const MethodInfo expected = described(row.name, row.args, row.result, row.is_const);
		EXPECT_EQ(String(engine.name), String(row.name));
		EXPECT_EQ(engine.flags, expected.flags);
		EXPECT_EQ(engine.return_val.type, expected.return_val.type);
		EXPECT_EQ(engine.return_val.class_name, expected.return_val.class_name);
		EXPECT_EQ(engine.return_val.usage & PROPERTY_USAGE_NIL_IS_VARIANT, expected.return_val.usage & PROPERTY_USAGE_NIL_IS_VARIANT);
		ASSERT_EQ(engine.arguments.size(), expected.arguments.size());
		for (int i = 0; i < (int)expected.arguments.size(); i++) {
			SCOPED_TRACE(i);
			const PropertyInfo &a = engine.arguments[i];
			const PropertyInfo &b = expected.arguments[i];
			EXPECT_EQ(a.type, b.type);
			EXPECT_EQ(a.class_name, b.class_name);
			if (b.hint == PROPERTY_HINT_INT_IS_POINTER) {
				EXPECT_EQ(a.hint, b.hint);
				EXPECT_EQ(a.hint_string, b.hint_string);
			}
		}
		EXPECT_EQ(engine.get_compatibility_hash(), expected.get_compatibility_hash());
	}
}

TEST(PhysicsExtension2DSignatures, MetadataTellsTheNativeWidths) {
	// Masks are unsigned 32-bit, indices signed 32-bit, floats 32-bit, ids unsigned 64-bit.
	const MethodInfo mask = PhysicsServer2DExtension::_ovvirtual__area_set_collision_mask_get_method_info();
	EXPECT_EQ(mask.arguments_metadata[1], 7);
	const MethodInfo shape = PhysicsServer2DExtension::_ovvirtual__body_get_shape_get_method_info();
	EXPECT_EQ(shape.arguments_metadata[1], 3);
	const MethodInfo bias = PhysicsServer2DExtension::_ovvirtual__shape_get_custom_solver_bias_get_method_info();
	EXPECT_EQ(bias.return_val_metadata, 9);
	const MethodInfo id = PhysicsDirectBodyState2DExtension::_ovvirtual__get_contact_collider_id_get_method_info();
	EXPECT_EQ(id.return_val_metadata, 8);
	const MethodInfo point = PhysicsDirectSpaceState2DExtension::_ovvirtual__intersect_point_get_method_info();
	EXPECT_EQ(point.arguments_metadata[1], 8);
	EXPECT_EQ(point.arguments_metadata[2], 7);
}

TEST(PhysicsExtension2DSignatures, ConstnessEntersTheHash) {
	// _shape_get_type is const; the same signature without const hashes differently.
	MethodInfo info = PhysicsServer2DExtension::_ovvirtual__shape_get_type_get_method_info();
	const uint32_t with_const = info.get_compatibility_hash();
	info.flags &= ~METHOD_FLAG_CONST;
	EXPECT_NE(info.get_compatibility_hash(), with_const);
	// The motion test's virtual is const although the operation is not.
	EXPECT_EQ(PhysicsServer2DExtension::_ovvirtual__body_test_motion_get_method_info().flags, 140u);
}

TEST_F(PhysicsExtension2DTest, OnlyTheExclusionQueriesAreBoundAndTheVirtualsAreNot) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("PhysicsServer2DExtension", &methods, true);
	List<MethodInfo> space_methods;
	ClassDB::get_method_list("PhysicsDirectSpaceState2DExtension", &space_methods, true);
	List<MethodInfo> body_methods;
	ClassDB::get_method_list("PhysicsDirectBodyState2DExtension", &body_methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &info : methods) {
		names.push_back(String(info.name).utf8().get_data());
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "body_test_motion_is_excluding_body", "body_test_motion_is_excluding_object" }));
	ASSERT_EQ(space_methods.size(), 1);
	EXPECT_EQ(String(space_methods.front()->get().name), "is_body_excluded_from_query");
	EXPECT_TRUE(body_methods.is_empty());

	const char *const bound[][2] = {
		{ "PhysicsServer2DExtension", "body_test_motion_is_excluding_body" },
		{ "PhysicsServer2DExtension", "body_test_motion_is_excluding_object" },
		{ "PhysicsDirectSpaceState2DExtension", "is_body_excluded_from_query" },
	};
	for (const auto &row : bound) {
		MethodBind *bind = ClassDB::get_method(row[0], row[1]);
		ASSERT_NE(bind, nullptr) << row[1];
		EXPECT_TRUE(bind->is_const());
		EXPECT_EQ(bind->get_argument_count(), 1);
	}
	EXPECT_FALSE(ClassDB::has_method("PhysicsServer2DExtension", "_space_create"));
	EXPECT_FALSE(ClassDB::has_method("PhysicsDirectBodyState2DExtension", "_get_transform"));
}
