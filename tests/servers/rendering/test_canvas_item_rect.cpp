// The bounds of a canvas item computed from its draw commands.

#include "servers/rendering/renderer_canvas_render.h"

#include "servers/rendering/dummy/storage/mesh_storage.h"
#include "servers/rendering/rendering_server_globals.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

using ItemRectItem = RendererCanvasRender::Item;

void item_rect_add(ItemRectItem &p_item, const Rect2 &p_rect) {
	p_item.alloc_command<ItemRectItem::CommandRect>()->rect = p_rect;
}

void item_rect_add_transform(ItemRectItem &p_item, const Transform2D &p_xform) {
	p_item.alloc_command<ItemRectItem::CommandTransform>()->xform = p_xform;
}

TEST(CanvasItemRectTest, CommandsGiveTheBounds) {
	ErrorCapture errors;
	{
		// A transform moves the commands after it; it does not accumulate.
		ItemRectItem item;
		item_rect_add(item, Rect2(0, 0, 10, 10));
		item_rect_add_transform(item, Transform2D(0.0, Vector2(100, 0)));
		item_rect_add(item, Rect2(0, 0, 10, 10));
		item_rect_add_transform(item, Transform2D(0.0, Vector2(0, 50)));
		item_rect_add(item, Rect2(0, 0, 1, 1));
		EXPECT_EQ(item.get_rect(), Rect2(0, 0, 110, 51));
		EXPECT_FALSE(item.rect_dirty);
	}
	{
		ItemRectItem item;
		ItemRectItem::CommandPrimitive *primitive = item.alloc_command<ItemRectItem::CommandPrimitive>();
		primitive->point_count = 3;
		primitive->points[0] = Vector2(5, 5);
		primitive->points[1] = Vector2(1, 9);
		primitive->points[2] = Vector2(7, 2);
		EXPECT_EQ(item.get_rect(), Rect2(1, 2, 6, 7));
	}
	{
		// No commands: the empty rectangle.
		ItemRectItem item;
		item.rect = Rect2(1, 1, 1, 1);
		EXPECT_EQ(item.get_rect(), Rect2());
	}
	{
		// Only commands that add nothing: the previous rectangle stays.
		ItemRectItem item;
		item.rect = Rect2(1, 2, 3, 4);
		item_rect_add_transform(item, Transform2D(0.0, Vector2(9, 9)));
		item.alloc_command<ItemRectItem::CommandClipIgnore>();
		EXPECT_EQ(item.get_rect(), Rect2(1, 2, 3, 4));
		EXPECT_FALSE(item.rect_dirty);
	}
	{
		// A custom rectangle wins and is never recomputed.
		ItemRectItem item;
		item_rect_add(item, Rect2(0, 0, 10, 10));
		item.custom_rect = true;
		item.rect = Rect2(-5, -5, 1, 1);
		EXPECT_EQ(item.get_rect(), Rect2(-5, -5, 1, 1));
	}
	EXPECT_TRUE(errors.errors.empty());
}

TEST(CanvasItemRectTest, MeshCommandsTakeTheMeshBoundsFromTheStorage) {
	ErrorCapture errors;
	RendererDummy::MeshStorage storage;
	RendererMeshStorage *saved = RenderingServerGlobals::mesh_storage;
	RenderingServerGlobals::mesh_storage = &storage;

	const RID mesh = storage.mesh_allocate();
	storage.mesh_initialize(mesh);
	RenderingServer::SurfaceData surface;
	surface.aabb = AABB(Vector3(1, 2, 3), Vector3(4, 5, 6));
	storage.mesh_add_surface(mesh, surface);
	{
		ItemRectItem item;
		item.alloc_command<ItemRectItem::CommandMesh>()->mesh = mesh;
		EXPECT_EQ(item.get_rect(), Rect2(1, 2, 4, 5));

		// A skinned item is recomputed on every call.
		item.skeleton = RID::from_uint64(3);
		storage.mesh_set_custom_aabb(mesh, AABB(Vector3(0, 0, 0), Vector3(2, 2, 2)));
		EXPECT_EQ(item.get_rect(), Rect2(0, 0, 2, 2));
	}
	storage.mesh_free(mesh);
	RenderingServerGlobals::mesh_storage = saved;
	EXPECT_TRUE(errors.errors.empty());
}

} // namespace
