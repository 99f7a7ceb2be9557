#include "servers/rendering/renderer_canvas_cull.h"

#include "support/canvas_cull_doubles.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <thread>

namespace {

class CanvasCullModelTest : public ::testing::Test {
protected:
	ErrorCapture errors;
	CanvasCullHarness h;
	RendererCanvasCull *cull = h.cull;

	std::vector<RID> children_of(RID p_parent) {
		std::vector<RID> out;
		if (RendererCanvasCull::Canvas *canvas = cull->canvas_owner.get_or_null(p_parent)) {
			for (RendererCanvasCull::Item *c : canvas->children) {
				out.push_back(c->self);
			}
		} else if (RendererCanvasCull::Item *item = h.get(p_parent)) {
			for (RendererCanvasCull::Item *c : item->children) {
				out.push_back(c->self);
			}
		}
		return out;
	}
};

TEST_F(CanvasCullModelTest, ParentingRefusesCyclesAndKeepsTheOldLink) {
	RID canvas = h.canvas();
	RID a = h.item(canvas);
	RID b = h.item(a);
	RID c = h.item(b);

	// The item itself and each of its descendants are refused; nothing changes.
	for (RID parent : { a, b, c }) {
		errors.clear();
		cull->canvas_item_set_parent(a, parent);
		EXPECT_EQ(errors.errors.size(), 1u);
		EXPECT_EQ(h.get(a)->parent, canvas);
		EXPECT_EQ(children_of(canvas), std::vector<RID>({ a }));
	}
	EXPECT_EQ(children_of(a), std::vector<RID>({ b }));

	// The tree still culls (a cycle would recurse without end).
	cull->canvas_item_add_rect(c, Rect2(0, 0, 1, 1), Color(1, 1, 1));
	EXPECT_EQ(h.render(canvas).size(), 1u);

	// Moving a subtree elsewhere in the tree is fine.
	errors.clear();
	cull->canvas_item_set_parent(c, a);
	EXPECT_TRUE(errors.errors.empty());
	EXPECT_EQ(children_of(a), std::vector<RID>({ b, c }));
	for (RID rid : { c, b, a }) {
		cull->free(rid);
	}
	cull->free(canvas);
}

TEST_F(CanvasCullModelTest, HandlesAreReservedOnAnyThreadWhileTheServerThreadWorks) {
	RID canvas = h.canvas();
	std::vector<RID> own;
	for (int i = 0; i < 50; i++) {
		own.push_back(h.item(canvas));
		cull->canvas_item_add_rect(own.back(), Rect2(i, 0, 1, 1), Color(1, 1, 1));
	}
	constexpr int THREADS = 4;
	constexpr int PER_THREAD = 2000;
	std::vector<std::vector<RID>> reserved(THREADS);
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t] {
			for (int i = 0; i < PER_THREAD; i++) {
				reserved[t].push_back(i % 2 ? cull->canvas_item_allocate() : cull->canvas_light_allocate());
			}
		});
	}
	// Meanwhile the server thread keeps creating, drawing and culling.
	for (int i = 0; i < 200; i++) {
		RID item = h.item(canvas);
		cull->canvas_item_add_rect(item, Rect2(0, i, 1, 1), Color(1, 1, 1));
		own.push_back(item);
		h.render(canvas);
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	HashSet<RID> seen;
	for (const std::vector<RID> &list : reserved) {
		for (size_t i = 0; i < list.size(); i++) {
			ASSERT_TRUE(list[i].is_valid());
			EXPECT_FALSE(seen.has(list[i]));
			seen.insert(list[i]);
			if (i % 2) {
				cull->canvas_item_initialize(list[i]);
			} else {
				cull->canvas_light_initialize(list[i]);
			}
			EXPECT_TRUE(cull->free(list[i]));
		}
	}
	EXPECT_EQ(h.render(canvas).size(), own.size());
	for (RID rid : own) {
		cull->free(rid);
	}
	cull->free(canvas);
	EXPECT_TRUE(errors.errors.empty());
}

TEST_F(CanvasCullModelTest, ReparentingAndInvalidParents) {
	RID canvas = h.canvas();
	RID a = h.item(canvas);
	RID b = h.item(canvas);
	cull->canvas_owner.get_or_null(canvas)->children_order_dirty = false;

	// Re-parenting to the same parent moves the item to the end and marks the order dirty.
	cull->canvas_item_set_parent(a, canvas);
	EXPECT_EQ(children_of(canvas), std::vector<RID>({ b, a }));
	EXPECT_TRUE(cull->canvas_owner.get_or_null(canvas)->children_order_dirty);

	// An invalid parent cuts the old link and reports.
	cull->canvas_item_set_parent(a, RID::from_uint64(12345));
	EXPECT_EQ(count_text(errors, "Invalid parent."), 1);
	EXPECT_EQ(h.get(a)->parent, RID());
	EXPECT_EQ(children_of(canvas), std::vector<RID>({ b }));
	cull->free(a);
	cull->free(b);
	cull->free(canvas);
}

TEST_F(CanvasCullModelTest, FreeingOrphansChildrenAndDetachesLightsAndOccluders) {
	RID canvas = h.canvas();
	RID parent = h.item(canvas);
	RID child = h.item(parent);
	RID light = cull->canvas_light_allocate();
	cull->canvas_light_initialize(light);
	RID dir_light = cull->canvas_light_allocate();
	cull->canvas_light_initialize(dir_light);
	cull->canvas_light_set_mode(dir_light, RenderingServer::CANVAS_LIGHT_MODE_DIRECTIONAL);
	RID occluder = cull->canvas_light_occluder_allocate();
	cull->canvas_light_occluder_initialize(occluder);
	cull->canvas_light_attach_to_canvas(light, canvas);
	cull->canvas_light_attach_to_canvas(dir_light, canvas);
	cull->canvas_light_occluder_attach_to_canvas(occluder, canvas);

	EXPECT_TRUE(cull->free(parent));
	EXPECT_EQ(h.get(child)->parent, RID());

	RID top = h.item(canvas);
	EXPECT_TRUE(cull->free(canvas));
	EXPECT_EQ(h.get(top)->parent, RID());
	EXPECT_EQ(cull->canvas_light_owner.get_or_null(light)->canvas, RID());
	EXPECT_EQ(cull->canvas_light_occluder_owner.get_or_null(occluder)->canvas, RID());

	EXPECT_EQ(cull->canvas_light_owner.get_or_null(dir_light)->canvas, RID());
	RID other = h.canvas();
	cull->canvas_light_attach_to_canvas(dir_light, other);
	cull->canvas_light_set_mode(dir_light, RenderingServer::CANVAS_LIGHT_MODE_POINT);
	EXPECT_EQ(cull->canvas_owner.get_or_null(other)->lights.size(), 1u);
	EXPECT_TRUE(errors.errors.empty());

	EXPECT_FALSE(cull->free(RID::from_uint64(999)));
	EXPECT_FALSE(cull->free(canvas)); // Already freed.
	for (RID rid : { child, top, light, dir_light, occluder, other }) {
		EXPECT_TRUE(cull->free(rid));
	}
}

TEST_F(CanvasCullModelTest, FreeingACanvasListedByAMissingViewportStillFreesIt) {
	RID canvas = h.canvas();
	RID item = h.item(canvas);
	cull->canvas_owner.get_or_null(canvas)->viewports.insert(RID::from_uint64(0xdead));
	EXPECT_TRUE(cull->free(canvas));
	EXPECT_EQ(count_text(errors, "Parameter \"vp\" is null."), 1);
	EXPECT_FALSE(cull->canvas_owner.owns(canvas));
	EXPECT_EQ(h.get(item)->parent, RID());
	cull->free(item);
}

TEST_F(CanvasCullModelTest, FinalizeReportsAndFreesLeakedHandles) {
	h.item();
	RID canvas = h.canvas();
	h.item(canvas);
	h.item(canvas);
	cull->finalize();
	EXPECT_EQ(count_text(errors, "1 RID of type \"Canvas\" was leaked."), 1);
	EXPECT_EQ(count_text(errors, "3 RIDs of type \"CanvasItem\" were leaked."), 1);
	EXPECT_EQ(cull->canvas_item_owner.get_rid_count(), 0u);
	EXPECT_EQ(cull->canvas_owner.get_rid_count(), 0u);
}

TEST_F(CanvasCullModelTest, ArgumentChecksComeInTheirOrder) {
	const RID dead = RID::from_uint64(424242);
	RID item = h.item();
	Vector<Vector2> one_point = { Vector2() };
	Vector<Vector2> three_points = { Vector2(), Vector2(1, 0), Vector2(0, 1) };
	Vector<Vector2> four_points = { Vector2(), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1) };
	Vector<Vector2> five_points = { Vector2(), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1), Vector2(2, 2) };
	Vector<Vector2> six_points = { Vector2(), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1), Vector2(2, 2), Vector2(3, 3) };
	Vector<Color> two_colors = { Color(1, 0, 0), Color(0, 1, 0) };
	Vector<Color> three_colors = { Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1) };
	List<PropertyInfo> list;

	struct Case {
		const char *what;
		std::function<void()> call;
		const char *text;
	} cases[] = {
		{ "z above range, dead item", [&] { cull->canvas_item_set_z_index(dead, 4097); }, "Condition \"p_z < RenderingServer::CANVAS_ITEM_Z_MIN || p_z > RenderingServer::CANVAS_ITEM_Z_MAX\" is true." },
		{ "z below range", [&] { cull->canvas_item_set_z_index(item, -4097); }, "Condition \"p_z < RenderingServer::CANVAS_ITEM_Z_MIN || p_z > RenderingServer::CANVAS_ITEM_Z_MAX\" is true." },
		{ "negative repeat, dead item", [&] { cull->canvas_set_item_repeat(dead, Vector2(1, 1), -1); }, "Condition \"p_repeat_times < 0\" is true." },
		{ "one-point polyline, dead item", [&] { cull->canvas_item_add_polyline(dead, one_point, Vector<Color>()); }, "Condition \"p_points.size() < 2\" is true." },
		{ "odd multiline", [&] { cull->canvas_item_add_multiline(item, three_points, Vector<Color>{ Color() }); }, "Condition \"p_points.is_empty() || p_points.size() % 2 != 0\" is true." },
		{ "multiline colours", [&] { cull->canvas_item_add_multiline(item, four_points, three_colors); }, "Condition \"p_colors.size() != 1 && p_colors.size() * 2 != p_points.size()\" is true." },
		{ "five-point primitive", [&] { cull->canvas_item_add_primitive(item, five_points, Vector<Color>(), Vector<Vector2>(), RID()); }, "Condition \"pc == 0 || pc > 4\" is true." },
		{ "triangle array colours", [&] { cull->canvas_item_add_triangle_array(item, Vector<int>{ 0, 1, 2 }, six_points, two_colors); }, "Condition \"!p_colors.is_empty() && p_colors.size() != vertex_count && p_colors.size() != 1\" is true." },
		{ "triangle array no vertex", [&] { cull->canvas_item_add_triangle_array(item, Vector<int>(), Vector<Vector2>(), Vector<Color>()); }, "Condition \"vertex_count == 0\" is true." },
		{ "null mesh", [&] { cull->canvas_item_add_mesh(item, RID()); }, "Condition \"!p_mesh.is_valid()\" is true." },
		{ "unparsable polygon", [&] { cull->canvas_item_add_polygon(item, Vector<Vector2>{ Vector2(), Vector2(1, 1) }, Vector<Color>()); }, "Invalid polygon data, triangulation failed." },
		{ "null list", [&] { cull->canvas_item_get_instance_shader_parameter_list(dead, nullptr); }, "Parameter \"p_parameters\" is null." },
		{ "list of a dead item", [&] { cull->canvas_item_get_instance_shader_parameter_list(dead, &list); }, "Parameter \"item\" is null." },
		{ "parameter of a dead item", [&] { EXPECT_EQ(cull->canvas_item_get_instance_shader_parameter(dead, "a"), Variant()); }, "Parameter \"item\" is null." },
		{ "dead item setter", [&] { cull->canvas_item_set_modulate(dead, Color()); }, "Parameter \"canvas_item\" is null." },
		{ "dead item rect", [&] { EXPECT_EQ(cull->_debug_canvas_item_get_rect(dead), Rect2()); }, "Parameter \"canvas_item\" is null." },
		{ "dead item filter", [&] { cull->canvas_item_set_default_texture_filter(dead, RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_LINEAR); }, "Parameter \"ci\" is null." },
		{ "dead canvas", [&] { cull->canvas_set_modulate(dead, Color()); }, "Parameter \"canvas\" is null." },
		{ "dead light", [&] { cull->canvas_light_set_energy(dead, 1); }, "Parameter \"clight\" is null." },
		{ "dead occluder", [&] { cull->canvas_light_occluder_set_enabled(dead, true); }, "Parameter \"occluder\" is null." },
		{ "dead polygon with a short shape", [&] { cull->canvas_occluder_polygon_set_shape(dead, one_point, false); }, "Parameter \"occluder_poly\" is null." },
		{ "mirroring of a non-child", [&] { cull->canvas_set_item_mirroring(h.canvas(), item, Vector2(1, 0)); }, "Condition \"idx == -1\" is true." },
	};
	for (const Case &c : cases) {
		errors.clear();
		c.call();
		ASSERT_EQ(errors.errors.size(), 1u) << c.what;
		EXPECT_EQ(count_text(errors, c.text), 1) << c.what << ": " << errors.shown()[0];
	}
	// Nothing was appended by the refused drawing calls.
	EXPECT_EQ(h.get(item)->commands, nullptr);
	// Bounds are inclusive.
	errors.clear();
	cull->canvas_item_set_z_index(item, 4096);
	cull->canvas_item_set_z_index(item, -4096);
	EXPECT_TRUE(errors.errors.empty());
	EXPECT_EQ(h.get(item)->z_index, -4096);
}

TEST_F(CanvasCullModelTest, RepeatAndMirroringStoreTheirValues) {
	RID canvas = h.canvas();
	RID item = h.item(canvas);
	struct Case {
		Vector2 size;
		int times;
		bool source;
	} cases[] = { { Vector2(0, 0), 3, false }, { Vector2(10, 0), 0, false }, { Vector2(10, 0), 2, true }, { Vector2(0, std::numeric_limits<float>::quiet_NaN()), 1, true } };
	for (const Case &c : cases) {
		cull->canvas_set_item_repeat(item, c.size, c.times);
		RendererCanvasCull::Item *ci = h.get(item);
		EXPECT_EQ(ci->is_repeat_source, c.source);
		EXPECT_EQ(ci->repeat_times, c.times);
		EXPECT_EQ(ci->repeat_source_item, c.source ? ci : nullptr);
	}
	cull->canvas_set_item_mirroring(canvas, item, Vector2(5, 0));
	EXPECT_TRUE(h.get(item)->is_repeat_source);
	EXPECT_EQ(h.get(item)->repeat_times, 1);

	cull->canvas_item_set_copy_to_backbuffer(item, true, Rect2());
	EXPECT_TRUE(h.get(item)->copy_back_buffer->full);
	cull->canvas_item_set_copy_to_backbuffer(item, true, Rect2(0, 0, 1, 1));
	EXPECT_FALSE(h.get(item)->copy_back_buffer->full);
	cull->canvas_item_set_copy_to_backbuffer(item, false, Rect2());
	EXPECT_EQ(h.get(item)->copy_back_buffer, nullptr);
	cull->free(item);
	cull->free(canvas);
}

TEST_F(CanvasCullModelTest, ClearKeepsSettingsAndReusesBlocks) {
	RID parent = h.item();
	RID item = h.item(parent);
	cull->canvas_item_set_material(item, RID::from_uint64(55));
	cull->canvas_item_set_clip(item, true);
	cull->canvas_item_set_transform(item, Transform2D(0, Vector2(3, 4)));
	cull->canvas_item_set_canvas_group_mode(item, RenderingServer::CANVAS_GROUP_MODE_CLIP_ONLY);
	for (int i = 0; i < 200; i++) {
		cull->canvas_item_add_rect(item, Rect2(i, 0, 1, 1), Color(1, 1, 1));
	}
	RendererCanvasCull::Item *ci = h.get(item);
	const int blocks = ci->blocks.size();
	EXPECT_GT(blocks, 1);
	cull->canvas_item_clear(item);
	EXPECT_EQ(ci->commands, nullptr);
	EXPECT_FALSE(ci->clip);
	EXPECT_TRUE(ci->rect_dirty);
	EXPECT_EQ(ci->material, RID::from_uint64(55));
	EXPECT_EQ(ci->transform.get_origin(), Vector2(3, 4));
	EXPECT_NE(ci->canvas_group, nullptr);
	EXPECT_EQ(h.get(parent)->children.size(), 1u);
	for (int i = 0; i < 200; i++) {
		cull->canvas_item_add_rect(item, Rect2(i, 0, 1, 1), Color(1, 1, 1));
	}
	EXPECT_EQ(ci->blocks.size(), blocks);
	cull->free(item);
	cull->free(parent);
}

TEST_F(CanvasCullModelTest, SkeletonsGiveMeshCommandsTheirOwnInstances) {
	RID item = h.item();
	const RID mesh = RID::from_uint64(88);
	const RID skeleton = RID::from_uint64(89);
	std::vector<std::string> &calls = h.mesh_storage.calls;

	cull->canvas_item_add_mesh(item, mesh);
	EXPECT_TRUE(calls.empty());
	cull->canvas_item_attach_skeleton(item, skeleton);
	EXPECT_EQ(calls, (std::vector<std::string>{ "create", "set_skeleton" }));
	// One instance per mesh command added while the skeleton is attached.
	cull->canvas_item_add_mesh(item, mesh);
	EXPECT_EQ(calls.size(), 4u);
	// The same skeleton again does nothing.
	cull->canvas_item_attach_skeleton(item, skeleton);
	EXPECT_EQ(calls.size(), 4u);
	// Detaching frees the instances; clearing frees what remains.
	cull->canvas_item_attach_skeleton(item, RID());
	EXPECT_EQ(std::count(calls.begin(), calls.end(), "free"), 2);
	cull->canvas_item_attach_skeleton(item, skeleton);
	cull->canvas_item_clear(item);
	EXPECT_EQ(std::count(calls.begin(), calls.end(), "free"), 4);
	cull->free(item);
}

TEST_F(CanvasCullModelTest, MaterialTrackingFollowsParentsAndDeletion) {
	CanvasTestMaterialStorage &storage = h.material_storage;
	const RID mat = RID::from_uint64(500);
	storage.declare(mat, PropertyInfo(Variant::COLOR, "tint"), 2, Color(1, 0, 0));

	RID parent = h.item();
	RID child = h.item(parent);
	cull->canvas_item_set_use_parent_material(child, true);
	cull->canvas_item_set_material(parent, mat);

	// The list is read after the queue was processed.
	List<PropertyInfo> list;
	cull->canvas_item_get_instance_shader_parameter_list(child, &list);
	ASSERT_EQ(list.size(), 1);
	EXPECT_EQ(list.front()->get().name, "tint");
	EXPECT_EQ(h.get(child)->instance_uniform_offset, storage.slots[h.get(child)->self]);
	EXPECT_EQ(cull->canvas_item_get_instance_shader_parameter_default_value(child, "tint"), Variant(Color(1, 0, 0)));
	EXPECT_TRUE(cull->item_update_list.first() == nullptr);

	// A material change notification queues the tracker's items.
	storage.material_dependencies[mat].changed_notify(Dependency::DEPENDENCY_CHANGED_MATERIAL);
	EXPECT_TRUE(h.get(parent)->dependencies_dirty);
	EXPECT_TRUE(h.get(child)->dependencies_dirty);
	storage.material_dependencies[mat].changed_notify(Dependency::DEPENDENCY_CHANGED_AABB);
	cull->update_dirty_items();
	EXPECT_FALSE(h.get(child)->dependencies_dirty);
	const int updates = h.utilities.dirty_resource_updates;
	EXPECT_GT(updates, 0);

	// Deleting the material clears it from the item that named it.
	storage.material_dependencies[mat].deleted_notify(mat);
	EXPECT_EQ(h.get(parent)->material, RID());
	cull->update_dirty_items();
	EXPECT_TRUE(storage.material_dependencies[mat].get_instances().is_empty());

	cull->free(child);
	EXPECT_EQ(storage.slots.size(), 1u);
	cull->free(parent);
	EXPECT_EQ(storage.slots.size(), 0u);
	EXPECT_TRUE(errors.errors.empty());
}

TEST_F(CanvasCullModelTest, LightsMoveBetweenSetsAndCountRealChanges) {
	RID canvas = h.canvas();
	RID light = cull->canvas_light_allocate();
	cull->canvas_light_initialize(light);
	RendererCanvasRender::Light *l = cull->canvas_light_owner.get_or_null(light);
	RendererCanvasCull::Canvas *c = cull->canvas_owner.get_or_null(canvas);
	EXPECT_TRUE(l->render_light.is_valid());
	EXPECT_TRUE(l->interpolated);

	cull->canvas_light_attach_to_canvas(light, canvas);
	EXPECT_TRUE(c->lights.has(l));
	cull->canvas_light_set_mode(light, RenderingServer::CANVAS_LIGHT_MODE_DIRECTIONAL);
	EXPECT_FALSE(c->lights.has(l));
	EXPECT_TRUE(c->directional_lights.has(l));

	h.canvas_render.calls.clear();
	const RID tex = RID::from_uint64(77);
	cull->canvas_light_set_texture(light, tex);
	cull->canvas_light_set_texture(light, tex);
	cull->canvas_light_set_shadow_enabled(light, true);
	cull->canvas_light_set_shadow_enabled(light, true);
	EXPECT_EQ(l->version, 2u);
	EXPECT_EQ(h.canvas_render.calls, std::vector<std::string>({ "light_set_texture", "light_set_use_shadow true" }));

	// Attaching to nothing detaches; freeing an attached light leaves no pointer behind.
	cull->canvas_light_attach_to_canvas(light, RID());
	EXPECT_TRUE(c->directional_lights.is_empty());
	cull->canvas_light_attach_to_canvas(light, canvas);
	EXPECT_TRUE(cull->free(light));
	EXPECT_TRUE(c->directional_lights.is_empty());
	cull->free(canvas);
	EXPECT_TRUE(errors.errors.empty());
}

TEST_F(CanvasCullModelTest, LightsAndOccludersFollowTheSameTickSteps) {
	RID light = cull->canvas_light_allocate();
	cull->canvas_light_initialize(light);
	RID occ = cull->canvas_light_occluder_allocate();
	cull->canvas_light_occluder_initialize(occ);
	RendererCanvasRender::Light *l = cull->canvas_light_owner.get_or_null(light);
	RendererCanvasRender::LightOccluderInstance *o = cull->canvas_light_occluder_owner.get_or_null(occ);
	RendererCanvasCull::InterpolationData &d = cull->interpolation_data;
	cull->set_physics_interpolation_enabled(true);

	const Transform2D moved(0, Vector2(4, 0));
	cull->canvas_light_set_transform(light, moved);
	cull->canvas_light_occluder_set_transform(occ, moved); // Occluders start not interpolated.
	EXPECT_EQ(d.light_list_current->size(), 1u);
	EXPECT_EQ(d.occluder_list_current->size(), 0u);
	cull->canvas_light_occluder_set_interpolated(occ, true);
	cull->canvas_light_occluder_set_transform(occ, moved);
	EXPECT_EQ(d.occluder_list_current->size(), 1u);
	EXPECT_EQ(l->previous_transform, Transform2D());

	cull->tick();
	EXPECT_EQ(l->previous_transform, moved);
	EXPECT_EQ(o->previous_transform, moved);
	EXPECT_FALSE(l->on_transform_update_list);
	EXPECT_FALSE(o->on_transform_update_list);

	// Reset and teleport work on both stored transforms.
	cull->canvas_light_transform_physics_interpolation(light, Transform2D(0, Vector2(0, 1)));
	EXPECT_EQ(l->previous_transform.get_origin(), Vector2(4, 1));
	cull->canvas_light_occluder_set_transform(occ, Transform2D());
	cull->canvas_light_occluder_reset_physics_interpolation(occ);
	EXPECT_EQ(o->previous_transform, Transform2D());

	cull->free(light);
	cull->free(occ);
	EXPECT_EQ(d.light_list_previous->size(), 0u);
	EXPECT_EQ(d.occluder_list_current->size(), 0u);
	EXPECT_TRUE(errors.errors.empty());
}

TEST_F(CanvasCullModelTest, OccluderPolygonsCarryTheirShapeToTheirOwners) {
	RID poly = cull->canvas_occluder_polygon_allocate();
	cull->canvas_occluder_polygon_initialize(poly);
	RID occ = cull->canvas_light_occluder_allocate();
	cull->canvas_light_occluder_initialize(occ);
	RendererCanvasRender::LightOccluderInstance *o = cull->canvas_light_occluder_owner.get_or_null(occ);
	EXPECT_FALSE(o->interpolated);

	cull->canvas_light_occluder_set_polygon(occ, poly);
	cull->canvas_occluder_polygon_set_shape(poly, Vector<Vector2>{ Vector2(0, 0), Vector2(10, -5) }, false);
	EXPECT_EQ(o->bounds, Rect2(0, -5, 10, 5));
	cull->canvas_occluder_polygon_set_cull_mode(poly, RenderingServer::CANVAS_OCCLUDER_POLYGON_CULL_CLOCKWISE);
	EXPECT_EQ(o->cull_mode, RenderingServer::CANVAS_OCCLUDER_POLYGON_CULL_CLOCKWISE);
	EXPECT_EQ(o->render_polygon, cull->canvas_light_occluder_polygon_owner.get_or_null(poly)->render_polygon);

	// An invalid polygon leaves the occluder without one; the old polygon forgets it.
	cull->canvas_light_occluder_set_polygon(occ, RID::from_uint64(31337));
	EXPECT_EQ(count_text(errors, "Parameter \"occluder_poly\" is null."), 1);
	EXPECT_EQ(o->polygon, RID());
	EXPECT_TRUE(cull->canvas_light_occluder_polygon_owner.get_or_null(poly)->owners.is_empty());

	// Freeing the polygon detaches its owners and keeps their copied values.
	cull->canvas_light_occluder_set_polygon(occ, poly);
	EXPECT_TRUE(cull->free(poly));
	EXPECT_EQ(o->polygon, RID());
	EXPECT_EQ(o->bounds, Rect2(0, -5, 10, 5));
	cull->free(occ);
}

TEST_F(CanvasCullModelTest, InterpolationListsFollowTransformsTicksAndFrees) {
	RID a = h.item();
	RID b = h.item();
	RendererCanvasCull::Item *ia = h.get(a);
	RendererCanvasCull::InterpolationData &d = cull->interpolation_data;

	// Off: no list is touched, and tick does nothing.
	cull->canvas_item_set_transform(a, Transform2D(0, Vector2(1, 0)));
	EXPECT_EQ(d.item_list_current->size(), 0u);
	cull->tick();
	EXPECT_EQ(ia->previous_transform, Transform2D());

	cull->set_physics_interpolation_enabled(true);
	cull->canvas_item_set_transform(a, Transform2D(0, Vector2(2, 0)));
	cull->canvas_item_set_transform(a, Transform2D(0, Vector2(3, 0)));
	cull->canvas_item_set_interpolated(b, false);
	cull->canvas_item_set_transform(b, Transform2D(0, Vector2(3, 0)));
	ASSERT_EQ(d.item_list_current->size(), 1u); // Once, and never for a non-interpolated item.
	EXPECT_TRUE(ia->on_transform_update_list);

	// Teleporting moves both transforms.
	cull->canvas_item_transform_physics_interpolation(a, Transform2D(0, Vector2(10, 0)));
	EXPECT_EQ(ia->previous_transform.get_origin(), Vector2(10, 0));
	EXPECT_EQ(ia->transform.get_origin(), Vector2(13, 0));

	cull->tick();
	EXPECT_FALSE(ia->on_transform_update_list);
	EXPECT_EQ(ia->previous_transform.get_origin(), Vector2(13, 0));
	EXPECT_EQ(d.item_list_previous->size(), 1u);
	EXPECT_EQ(d.item_list_current->size(), 0u);

	// Freeing removes every occurrence from both lists.
	cull->canvas_item_set_transform(a, Transform2D(0, Vector2(20, 0)));
	cull->free(a);
	EXPECT_EQ(d.item_list_current->size(), 0u);
	EXPECT_EQ(d.item_list_previous->size(), 0u);
	cull->tick();
	cull->free(b);
	EXPECT_TRUE(errors.errors.empty());
}

} // namespace
