#include "servers/rendering/renderer_canvas_render.h"

#include "core/error/error_macros.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/particles_storage.h"

RendererCanvasRender *RendererCanvasRender::singleton = nullptr;

RendererCanvasRender::RendererCanvasRender() {
	ERR_FAIL_COND_MSG(singleton != nullptr, "A RendererCanvasRender singleton already exists.");
	singleton = this;
}

RendererCanvasRender::~RendererCanvasRender() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void RendererCanvasRender::Item::Polygon::create(const Vector<int> &p_indices, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs, const Vector<int> &p_bones, const Vector<float> &p_weights, int p_count) {
	ERR_FAIL_COND(polygon_id != 0);
	// Counted in 64 bits: a large triangle count must not wrap.
	const int64_t count = p_count < 0 ? (int64_t)p_indices.size() : (int64_t)p_count * 3;
	ERR_FAIL_COND(count > p_indices.size());
	ERR_FAIL_COND(p_points.is_empty());
	// Every index names a vertex; the renderer would read past the arrays otherwise.
	const int vertex_count = p_points.size();
	const int *indices = p_indices.ptr();
	for (int64_t i = 0; i < count; i++) {
		ERR_FAIL_COND_MSG(indices[i] < 0 || indices[i] >= vertex_count, "Polygon index out of range of the vertex count.");
	}
	const Vector2 *points = p_points.ptr();
	rect_cache.position = points[0];
	rect_cache.size = Vector2();
	for (int i = 1; i < vertex_count; i++) {
		rect_cache = rect_cache.expand(points[i]);
	}
	ERR_FAIL_NULL(RendererCanvasRender::singleton);
	polygon_id = RendererCanvasRender::singleton->request_polygon(p_indices, p_points, p_colors, p_uvs, p_bones, p_weights, (int)count);
}

RendererCanvasRender::Item::Polygon::~Polygon() {
	if (polygon_id != 0 && RendererCanvasRender::singleton) {
		RendererCanvasRender::singleton->free_polygon(polygon_id);
	}
}

RendererCanvasRender::Item::CommandMesh::~CommandMesh() {
	if (mesh_instance.is_valid() && RenderingServerGlobals::mesh_storage) {
		RenderingServerGlobals::mesh_storage->mesh_instance_free(mesh_instance);
	}
}

void RendererCanvasRender::Item::_add_block() {
	CommandBlock block;
	block.usage = 0;
	block.memory = (uint8_t *)memalloc(CommandBlock::MAX_SIZE);
	CRASH_COND(block.memory == nullptr);
	blocks.push_back(block);
}

void RendererCanvasRender::Item::clear() {
	Command *c = commands;
	bool first = true;
	while (c) {
		Command *n = c->next;
		if (first) {
			memdelete(c);
			first = false;
		} else {
			c->~Command();
		}
		c = n;
	}
	const uint32_t reset = MIN(current_block + 1, (uint32_t)blocks.size());
	for (uint32_t i = 0; i < reset; i++) {
		blocks.write[i].usage = 0;
	}
	current_block = 0;
	commands = nullptr;
	last_command = nullptr;
	clip = false;
	rect_dirty = true;
	light_masked = false;
	final_clip_owner = nullptr;
	material_owner = nullptr;
}

RendererCanvasRender::Item::~Item() {
	clear();
	for (int i = 0; i < blocks.size(); i++) {
		memfree(blocks[i].memory);
	}
	if (copy_back_buffer) {
		memdelete(copy_back_buffer);
	}
}

static Rect2 _canvas_rect_from_aabb(const AABB &p_aabb) {
	return Rect2(p_aabb.position.x, p_aabb.position.y, p_aabb.size.x, p_aabb.size.y);
}

const Rect2 &RendererCanvasRender::Item::get_rect() const {
	if (custom_rect || (!rect_dirty && !update_when_visible && skeleton == RID())) {
		return rect;
	}
	if (commands == nullptr) {
		rect = Rect2();
		rect_dirty = false;
		return rect;
	}

	Transform2D xf;
	bool found_xform = false;
	bool first = true;
	for (const Command *c = commands; c; c = c->next) {
		Rect2 r;
		switch (c->type) {
			case Command::TYPE_RECT:
				r = static_cast<const CommandRect *>(c)->rect;
				break;
			case Command::TYPE_NINE_PATCH:
				r = static_cast<const CommandNinePatch *>(c)->rect;
				break;
			case Command::TYPE_POLYGON:
				r = static_cast<const CommandPolygon *>(c)->polygon.rect_cache;
				break;
			case Command::TYPE_PRIMITIVE: {
				const CommandPrimitive *primitive = static_cast<const CommandPrimitive *>(c);
				for (uint32_t j = 0; j < primitive->point_count; j++) {
					if (j == 0) {
						r.position = primitive->points[0];
					} else {
						r = r.expand(primitive->points[j]);
					}
				}
			} break;
			case Command::TYPE_MESH: {
				const CommandMesh *mesh = static_cast<const CommandMesh *>(c);
				r = _canvas_rect_from_aabb(RenderingServerGlobals::mesh_storage->mesh_get_aabb(mesh->mesh, skeleton));
			} break;
			case Command::TYPE_MULTIMESH: {
				const CommandMultiMesh *multimesh = static_cast<const CommandMultiMesh *>(c);
				r = _canvas_rect_from_aabb(RenderingServerGlobals::mesh_storage->multimesh_get_aabb(multimesh->multimesh));
			} break;
			case Command::TYPE_PARTICLES: {
				const CommandParticles *particles = static_cast<const CommandParticles *>(c);
				if (particles->particles.is_valid()) {
					r = _canvas_rect_from_aabb(RenderingServerGlobals::particles_storage->particles_get_aabb(particles->particles));
				}
			} break;
			case Command::TYPE_TRANSFORM:
				xf = static_cast<const CommandTransform *>(c)->xform;
				found_xform = true;
				continue;
			default:
				continue;
		}
		if (found_xform) {
			r = xf.xform(r);
		}
		if (first) {
			rect = r;
			first = false;
		} else {
			rect = rect.merge(r);
		}
	}
	rect_dirty = false;
	return rect;
}
