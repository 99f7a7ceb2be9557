#include "servers/rendering/dummy/storage/texture_storage.h"

#include "core/error/error_macros.h"

using namespace RendererDummy;

TextureStorage *TextureStorage::singleton = nullptr;

TextureStorage::TextureStorage() {
	if (singleton == nullptr) {
		singleton = this;
	}
}

TextureStorage::~TextureStorage() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

bool TextureStorage::free(RID p_rid) {
	if (owns_texture(p_rid)) {
		texture_free(p_rid);
		return true;
	}
	if (owns_canvas_texture(p_rid)) {
		canvas_texture_free(p_rid);
		return true;
	}
	if (owns_render_target(p_rid)) {
		render_target_free(p_rid);
		return true;
	}
	return false;
}

// Canvas textures.

RID TextureStorage::canvas_texture_allocate() {
	return canvas_texture_owner.allocate_rid();
}

void TextureStorage::canvas_texture_initialize(RID p_rid) {
	canvas_texture_owner.initialize_rid(p_rid, DummyCanvasTexture());
}

void TextureStorage::canvas_texture_free(RID p_rid) {
	DummyCanvasTexture *canvas_texture = canvas_texture_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(canvas_texture);
	canvas_texture_owner.free(p_rid);
}

// Textures.

TextureStorage::DummyTexture *TextureStorage::_get_texture_data(RID p_texture) const {
	DummyTexture *texture = texture_owner.get_or_null(p_texture);
	if (texture && texture->proxy_to.is_valid()) {
		DummyTexture *base = texture_owner.get_or_null(texture->proxy_to);
		if (base) {
			return base;
		}
	}
	return texture;
}

void TextureStorage::_texture_init(RID p_texture, const DummyTexture &p_texture_data) {
	texture_owner.initialize_rid(p_texture, p_texture_data);
}

void TextureStorage::_clear_proxies(DummyTexture *p_texture) {
	for (const RID &proxy_rid : p_texture->proxies) {
		DummyTexture *proxy = texture_owner.get_or_null(proxy_rid);
		if (proxy) {
			proxy->proxy_to = RID();
		}
	}
	p_texture->proxies.clear();
}

RID TextureStorage::texture_allocate() {
	return texture_owner.allocate_rid();
}

void TextureStorage::texture_free(RID p_rid) {
	DummyTexture *texture = texture_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(texture);
	ERR_FAIL_COND_MSG(texture->render_target.is_valid(), "A render target's texture is freed with its render target.");

	if (texture->proxy_to.is_valid()) {
		DummyTexture *base = texture_owner.get_or_null(texture->proxy_to);
		if (base) {
			base->proxies.erase(p_rid);
		}
	}
	_clear_proxies(texture);
	texture_owner.free(p_rid);
}

void TextureStorage::texture_2d_initialize(RID p_texture, const Ref<Image> &p_image) {
	ERR_FAIL_COND(p_image.is_null());
	DummyTexture texture;
	texture.type = RenderingServer::TEXTURE_TYPE_2D;
	texture.width = p_image->get_width();
	texture.height = p_image->get_height();
	texture.format = p_image->get_format();
	texture.mipmaps = p_image->has_mipmaps();
	texture.images.push_back(p_image);
	_texture_init(p_texture, texture);
}

void TextureStorage::texture_2d_layered_initialize(RID p_texture, const Vector<Ref<Image>> &p_layers, RenderingServer::TextureLayeredType p_layered_type) {
	ERR_FAIL_COND(p_layers.is_empty());
	ERR_FAIL_COND(p_layers[0].is_null());
	ERR_FAIL_INDEX((int)p_layered_type, 3);
	for (const Ref<Image> &layer : p_layers) {
		ERR_FAIL_COND(layer.is_null());
	}
	DummyTexture texture;
	texture.type = RenderingServer::TEXTURE_TYPE_LAYERED;
	texture.layered_type = p_layered_type;
	texture.width = p_layers[0]->get_width();
	texture.height = p_layers[0]->get_height();
	texture.format = p_layers[0]->get_format();
	texture.mipmaps = p_layers[0]->has_mipmaps();
	texture.layers = p_layers.size();
	texture.images = p_layers;
	_texture_init(p_texture, texture);
}

void TextureStorage::texture_3d_initialize(RID p_texture, Image::Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_data) {
	ERR_FAIL_COND(p_width <= 0 || p_height <= 0 || p_depth <= 0);
	DummyTexture texture;
	texture.type = RenderingServer::TEXTURE_TYPE_3D;
	texture.width = p_width;
	texture.height = p_height;
	texture.depth = p_depth;
	texture.format = p_format;
	texture.mipmaps = p_mipmaps;
	texture.images = p_data;
	_texture_init(p_texture, texture);
}

void TextureStorage::texture_external_initialize(RID p_texture, int p_width, int p_height, uint64_t p_external_buffer) {
	DummyTexture texture;
	texture.type = RenderingServer::TEXTURE_TYPE_2D;
	texture.width = p_width;
	texture.height = p_height;
	texture.format = Image::FORMAT_RGBA8;
	_texture_init(p_texture, texture);
}

void TextureStorage::texture_proxy_initialize(RID p_texture, RID p_base) {
	DummyTexture *base = texture_owner.get_or_null(p_base);
	ERR_FAIL_NULL(base);
	// Proxies of proxies would chain lookups; a proxy always names a real
	// texture.
	ERR_FAIL_COND(base->proxy_to.is_valid());
	DummyTexture texture;
	texture.proxy_to = p_base;
	_texture_init(p_texture, texture);
	base->proxies.push_back(p_texture);
}

RID TextureStorage::texture_create_from_native_handle(RenderingServer::TextureType p_type, Image::Format p_format, uint64_t p_native_handle, int p_width, int p_height, int p_depth, int p_layers, RenderingServer::TextureLayeredType p_layered_type) {
	DummyTexture texture;
	texture.type = p_type;
	texture.format = p_format;
	texture.width = p_width;
	texture.height = p_height;
	texture.depth = p_depth;
	texture.layers = p_layers;
	texture.layered_type = p_layered_type;
	return texture_owner.make_rid(texture);
}

void TextureStorage::texture_2d_update(RID p_texture, const Ref<Image> &p_image, int p_layer) {
	DummyTexture *texture = texture_owner.get_or_null(p_texture);
	ERR_FAIL_NULL(texture);
	ERR_FAIL_COND(p_image.is_null());
	ERR_FAIL_COND(texture->proxy_to.is_valid());
	ERR_FAIL_COND(texture->type == RenderingServer::TEXTURE_TYPE_3D);
	ERR_FAIL_INDEX(p_layer, texture->layers);
	if (texture->images.size() < texture->layers) {
		texture->images.resize(texture->layers);
	}
	texture->images.write[p_layer] = p_image;
	texture->width = p_image->get_width();
	texture->height = p_image->get_height();
	texture->format = p_image->get_format();
	texture->mipmaps = p_image->has_mipmaps();
	texture->is_placeholder = false;
}

void TextureStorage::texture_3d_update(RID p_texture, const Vector<Ref<Image>> &p_data) {
	DummyTexture *texture = texture_owner.get_or_null(p_texture);
	ERR_FAIL_NULL(texture);
	ERR_FAIL_COND(texture->type != RenderingServer::TEXTURE_TYPE_3D);
	texture->images = p_data;
	texture->is_placeholder = false;
}

void TextureStorage::texture_external_update(RID p_texture, int p_width, int p_height, uint64_t p_external_buffer) {
	DummyTexture *texture = texture_owner.get_or_null(p_texture);
	ERR_FAIL_NULL(texture);
	texture->width = p_width;
	texture->height = p_height;
}

void TextureStorage::texture_proxy_update(RID p_texture, RID p_proxy_to) {
	DummyTexture *texture = texture_owner.get_or_null(p_texture);
	ERR_FAIL_NULL(texture);
	ERR_FAIL_COND(!texture->proxy_to.is_valid());
	DummyTexture *base = texture_owner.get_or_null(p_proxy_to);
	ERR_FAIL_NULL(base);
	ERR_FAIL_COND(base->proxy_to.is_valid());

	DummyTexture *old_base = texture_owner.get_or_null(texture->proxy_to);
	if (old_base) {
		old_base->proxies.erase(p_texture);
	}
	texture->proxy_to = p_proxy_to;
	base->proxies.push_back(p_texture);
}

void TextureStorage::texture_2d_placeholder_initialize(RID p_texture) {
	DummyTexture texture;
	texture.type = RenderingServer::TEXTURE_TYPE_2D;
	texture.width = 4;
	texture.height = 4;
	texture.format = Image::FORMAT_RGBA8;
	texture.is_placeholder = true;
	_texture_init(p_texture, texture);
}

void TextureStorage::texture_2d_layered_placeholder_initialize(RID p_texture, RenderingServer::TextureLayeredType p_layered_type) {
	ERR_FAIL_INDEX((int)p_layered_type, 3);
	DummyTexture texture;
	texture.type = RenderingServer::TEXTURE_TYPE_LAYERED;
	texture.layered_type = p_layered_type;
	texture.width = 4;
	texture.height = 4;
	texture.format = Image::FORMAT_RGBA8;
	texture.layers = p_layered_type == RenderingServer::TEXTURE_LAYERED_2D_ARRAY ? 1 : 6;
	texture.is_placeholder = true;
	_texture_init(p_texture, texture);
}

void TextureStorage::texture_3d_placeholder_initialize(RID p_texture) {
	DummyTexture texture;
	texture.type = RenderingServer::TEXTURE_TYPE_3D;
	texture.width = 4;
	texture.height = 4;
	texture.depth = 4;
	texture.format = Image::FORMAT_RGBA8;
	texture.is_placeholder = true;
	_texture_init(p_texture, texture);
}

Ref<Image> TextureStorage::texture_2d_get(RID p_texture) const {
	return texture_2d_layer_get(p_texture, 0);
}

Ref<Image> TextureStorage::texture_2d_layer_get(RID p_texture, int p_layer) const {
	const DummyTexture *texture = _get_texture_data(p_texture);
	ERR_FAIL_NULL_V(texture, Ref<Image>());
	if (texture->type == RenderingServer::TEXTURE_TYPE_3D || p_layer < 0 || p_layer >= texture->images.size()) {
		return Ref<Image>();
	}
	return texture->images[p_layer];
}

Vector<Ref<Image>> TextureStorage::texture_3d_get(RID p_texture) const {
	const DummyTexture *texture = _get_texture_data(p_texture);
	ERR_FAIL_NULL_V(texture, Vector<Ref<Image>>());
	ERR_FAIL_COND_V(texture->type != RenderingServer::TEXTURE_TYPE_3D, Vector<Ref<Image>>());
	return texture->images;
}

void TextureStorage::texture_replace(RID p_texture, RID p_by_texture) {
	DummyTexture *texture = texture_owner.get_or_null(p_texture);
	ERR_FAIL_NULL(texture);
	ERR_FAIL_COND(texture->proxy_to.is_valid());
	DummyTexture *by_texture = texture_owner.get_or_null(p_by_texture);
	ERR_FAIL_NULL(by_texture);
	ERR_FAIL_COND(by_texture->proxy_to.is_valid());
	ERR_FAIL_COND(p_texture == p_by_texture);

	// The texture takes the other's data and keeps its own proxies, path and
	// render target; the other is freed.
	DummyTexture replacement = *by_texture;
	replacement.proxies = texture->proxies;
	replacement.path = texture->path;
	replacement.render_target = texture->render_target;
	_clear_proxies(by_texture);
	texture_free(p_by_texture);

	texture = texture_owner.get_or_null(p_texture);
	*texture = replacement;
}

void TextureStorage::texture_set_size_override(RID p_texture, int p_width, int p_height) {
	DummyTexture *texture = texture_owner.get_or_null(p_texture);
	ERR_FAIL_NULL(texture);
	ERR_FAIL_COND(p_width <= 0 || p_width > 16384);
	ERR_FAIL_COND(p_height <= 0 || p_height > 16384);
	texture->width_override = p_width;
	texture->height_override = p_height;
}

void TextureStorage::texture_set_path(RID p_texture, const String &p_path) {
	DummyTexture *texture = texture_owner.get_or_null(p_texture);
	ERR_FAIL_NULL(texture);
	texture->path = p_path;
}

String TextureStorage::texture_get_path(RID p_texture) const {
	const DummyTexture *texture = texture_owner.get_or_null(p_texture);
	ERR_FAIL_NULL_V(texture, String());
	return texture->path;
}

Image::Format TextureStorage::texture_get_format(RID p_texture) const {
	const DummyTexture *texture = _get_texture_data(p_texture);
	ERR_FAIL_NULL_V(texture, Image::FORMAT_L8);
	return texture->format;
}

void TextureStorage::texture_debug_usage(List<RenderingServer::TextureInfo> *r_info) {
	ERR_FAIL_NULL(r_info);
	List<RID> textures;
	texture_owner.get_owned_list(&textures);
	for (const RID &rid : textures) {
		const DummyTexture *texture = _get_texture_data(rid);
		if (!texture) {
			continue;
		}
		RenderingServer::TextureInfo info;
		info.texture = rid;
		info.width = texture->width;
		info.height = texture->height;
		info.depth = texture->type == RenderingServer::TEXTURE_TYPE_3D ? texture->depth : texture->layers;
		info.format = texture->format;
		info.path = texture_owner.get_or_null(rid)->path;
		info.type = texture->type;
		r_info->push_back(info);
	}
}

void TextureStorage::texture_rd_initialize(RID p_texture, const RID &p_rd_texture, RenderingServer::TextureLayeredType p_layer_type) {
	// There is no rendering device to take the texture from.
	DummyTexture texture;
	_texture_init(p_texture, texture);
	ERR_FAIL_MSG("The dummy renderer has no rendering device to take textures from.");
}

Vector2 TextureStorage::texture_get_size(RID p_texture) const {
	const DummyTexture *texture = texture_owner.get_or_null(p_texture);
	ERR_FAIL_NULL_V(texture, Vector2());
	if (texture->width_override > 0) {
		return Vector2(texture->width_override, texture->height_override);
	}
	const DummyTexture *data = _get_texture_data(p_texture);
	if (data->width_override > 0) {
		return Vector2(data->width_override, data->height_override);
	}
	return Vector2(data->width, data->height);
}

// Render targets.

RID TextureStorage::render_target_create() {
	DummyRenderTarget render_target;
	const RID rid = render_target_owner.make_rid(render_target);

	DummyTexture texture;
	texture.type = RenderingServer::TEXTURE_TYPE_2D;
	texture.format = Image::FORMAT_RGBA8;
	texture.render_target = rid;
	render_target_owner.get_or_null(rid)->texture = texture_owner.make_rid(texture);
	return rid;
}

void TextureStorage::render_target_free(RID p_rid) {
	DummyRenderTarget *rt = render_target_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(rt);
	DummyTexture *texture = texture_owner.get_or_null(rt->texture);
	if (texture) {
		texture->render_target = RID();
		texture_free(rt->texture);
	}
	render_target_owner.free(p_rid);
}

#define RT_GET(m_rid)                                       \
	DummyRenderTarget *rt = render_target_owner.get_or_null(m_rid); \
	ERR_FAIL_NULL(rt)

#define RT_GET_V(m_rid, m_ret)                              \
	DummyRenderTarget *rt = render_target_owner.get_or_null(m_rid); \
	ERR_FAIL_NULL_V(rt, m_ret)

void TextureStorage::render_target_set_position(RID p_render_target, int p_x, int p_y) {
	RT_GET(p_render_target);
	rt->position = Point2i(p_x, p_y);
}

Point2i TextureStorage::render_target_get_position(RID p_render_target) const {
	RT_GET_V(p_render_target, Point2i());
	return rt->position;
}

void TextureStorage::render_target_set_size(RID p_render_target, int p_width, int p_height, uint32_t p_view_count) {
	RT_GET(p_render_target);
	ERR_FAIL_COND(p_width < 0 || p_height < 0);
	rt->size = Size2i(p_width, p_height);
	rt->view_count = p_view_count;
	DummyTexture *texture = texture_owner.get_or_null(rt->texture);
	if (texture) {
		texture->width = p_width;
		texture->height = p_height;
		texture->layers = MAX(p_view_count, 1u);
	}
}

Size2i TextureStorage::render_target_get_size(RID p_render_target) const {
	RT_GET_V(p_render_target, Size2i());
	return rt->size;
}

void TextureStorage::render_target_set_transparent(RID p_render_target, bool p_is_transparent) {
	RT_GET(p_render_target);
	rt->transparent = p_is_transparent;
}

bool TextureStorage::render_target_get_transparent(RID p_render_target) const {
	RT_GET_V(p_render_target, false);
	return rt->transparent;
}

void TextureStorage::render_target_set_direct_to_screen(RID p_render_target, bool p_direct_to_screen) {
	RT_GET(p_render_target);
	rt->direct_to_screen = p_direct_to_screen;
}

bool TextureStorage::render_target_get_direct_to_screen(RID p_render_target) const {
	RT_GET_V(p_render_target, false);
	return rt->direct_to_screen;
}

bool TextureStorage::render_target_was_used(RID p_render_target) const {
	RT_GET_V(p_render_target, false);
	return rt->used;
}

void TextureStorage::render_target_set_as_unused(RID p_render_target) {
	RT_GET(p_render_target);
	rt->used = false;
}

void TextureStorage::render_target_set_msaa(RID p_render_target, RenderingServer::ViewportMSAA p_msaa) {
	RT_GET(p_render_target);
	rt->msaa = p_msaa;
}

RenderingServer::ViewportMSAA TextureStorage::render_target_get_msaa(RID p_render_target) const {
	RT_GET_V(p_render_target, RenderingServer::VIEWPORT_MSAA_DISABLED);
	return rt->msaa;
}

void TextureStorage::render_target_set_msaa_needs_resolve(RID p_render_target, bool p_needs_resolve) {
	RT_GET(p_render_target);
	rt->msaa_needs_resolve = p_needs_resolve;
}

bool TextureStorage::render_target_get_msaa_needs_resolve(RID p_render_target) const {
	RT_GET_V(p_render_target, false);
	return rt->msaa_needs_resolve;
}

void TextureStorage::render_target_do_msaa_resolve(RID p_render_target) {
	RT_GET(p_render_target);
	rt->msaa_needs_resolve = false;
}

void TextureStorage::render_target_set_use_hdr(RID p_render_target, bool p_use_hdr) {
	RT_GET(p_render_target);
	rt->use_hdr = p_use_hdr;
}

bool TextureStorage::render_target_is_using_hdr(RID p_render_target) const {
	RT_GET_V(p_render_target, false);
	return rt->use_hdr;
}

void TextureStorage::render_target_set_use_debanding(RID p_render_target, bool p_use_debanding) {
	RT_GET(p_render_target);
	rt->use_debanding = p_use_debanding;
}

bool TextureStorage::render_target_is_using_debanding(RID p_render_target) const {
	RT_GET_V(p_render_target, false);
	return rt->use_debanding;
}

void TextureStorage::render_target_request_clear(RID p_render_target, const Color &p_clear_color) {
	RT_GET(p_render_target);
	rt->clear_requested = true;
	rt->clear_color = p_clear_color;
}

bool TextureStorage::render_target_is_clear_requested(RID p_render_target) {
	RT_GET_V(p_render_target, false);
	return rt->clear_requested;
}

Color TextureStorage::render_target_get_clear_request_color(RID p_render_target) {
	RT_GET_V(p_render_target, Color());
	return rt->clear_color;
}

void TextureStorage::render_target_disable_clear_request(RID p_render_target) {
	RT_GET(p_render_target);
	rt->clear_requested = false;
}

void TextureStorage::render_target_do_clear_request(RID p_render_target) {
	RT_GET(p_render_target);
	// Nothing to clear; the request is consumed.
	rt->clear_requested = false;
}

void TextureStorage::render_target_set_sdf_size_and_scale(RID p_render_target, RenderingServer::ViewportSDFOversize p_size, RenderingServer::ViewportSDFScale p_scale) {
	RT_GET(p_render_target);
	ERR_FAIL_INDEX((int)p_size, (int)RenderingServer::VIEWPORT_SDF_OVERSIZE_MAX);
	ERR_FAIL_INDEX((int)p_scale, (int)RenderingServer::VIEWPORT_SDF_SCALE_MAX);
	rt->sdf_oversize = p_size;
	rt->sdf_scale = p_scale;
}

Rect2i TextureStorage::render_target_get_sdf_rect(RID p_render_target) const {
	RT_GET_V(p_render_target, Rect2i());
	// The field reaches past the target by the oversize, evenly on each side.
	static const int oversize_percent[RenderingServer::VIEWPORT_SDF_OVERSIZE_MAX] = { 100, 120, 150, 200 };
	const int percent = oversize_percent[rt->sdf_oversize];
	const Size2i margin = Size2i(rt->size.x * (percent - 100) / 200, rt->size.y * (percent - 100) / 200);
	return Rect2i(-margin, rt->size + margin * 2);
}

void TextureStorage::render_target_mark_sdf_enabled(RID p_render_target, bool p_enabled) {
	RT_GET(p_render_target);
	rt->sdf_enabled = p_enabled;
}

void TextureStorage::render_target_set_vrs_mode(RID p_render_target, RenderingServer::ViewportVRSMode p_mode) {
	RT_GET(p_render_target);
	rt->vrs_mode = p_mode;
}

RenderingServer::ViewportVRSMode TextureStorage::render_target_get_vrs_mode(RID p_render_target) const {
	RT_GET_V(p_render_target, RenderingServer::VIEWPORT_VRS_DISABLED);
	return rt->vrs_mode;
}

void TextureStorage::render_target_set_vrs_update_mode(RID p_render_target, RenderingServer::ViewportVRSUpdateMode p_mode) {
	RT_GET(p_render_target);
	rt->vrs_update_mode = p_mode;
}

RenderingServer::ViewportVRSUpdateMode TextureStorage::render_target_get_vrs_update_mode(RID p_render_target) const {
	RT_GET_V(p_render_target, RenderingServer::VIEWPORT_VRS_UPDATE_DISABLED);
	return rt->vrs_update_mode;
}

void TextureStorage::render_target_set_vrs_texture(RID p_render_target, RID p_texture) {
	RT_GET(p_render_target);
	rt->vrs_texture = p_texture;
}

RID TextureStorage::render_target_get_vrs_texture(RID p_render_target) const {
	RT_GET_V(p_render_target, RID());
	return rt->vrs_texture;
}

void TextureStorage::render_target_set_override(RID p_render_target, RID p_color_texture, RID p_depth_texture, RID p_velocity_texture, RID p_velocity_depth_texture) {
	RT_GET(p_render_target);
	rt->override_color = p_color_texture;
	rt->override_depth = p_depth_texture;
	rt->override_velocity = p_velocity_texture;
	rt->override_velocity_depth = p_velocity_depth_texture;
}

RID TextureStorage::render_target_get_override_color(RID p_render_target) const {
	RT_GET_V(p_render_target, RID());
	return rt->override_color;
}

RID TextureStorage::render_target_get_override_depth(RID p_render_target) const {
	RT_GET_V(p_render_target, RID());
	return rt->override_depth;
}

RID TextureStorage::render_target_get_override_velocity(RID p_render_target) const {
	RT_GET_V(p_render_target, RID());
	return rt->override_velocity;
}

RID TextureStorage::render_target_get_override_velocity_depth(RID p_render_target) const {
	RT_GET_V(p_render_target, RID());
	return rt->override_velocity_depth;
}

void TextureStorage::render_target_set_render_region(RID p_render_target, const Rect2i &p_render_region) {
	RT_GET(p_render_target);
	rt->render_region = p_render_region;
}

Rect2i TextureStorage::render_target_get_render_region(RID p_render_target) const {
	RT_GET_V(p_render_target, Rect2i());
	return rt->render_region;
}

void TextureStorage::render_target_set_velocity_target_size(RID p_render_target, const Size2i &p_target_size) {
	RT_GET(p_render_target);
	rt->velocity_target_size = p_target_size;
}

Size2i TextureStorage::render_target_get_velocity_target_size(RID p_render_target) const {
	RT_GET_V(p_render_target, Size2i());
	return rt->velocity_target_size;
}

RID TextureStorage::render_target_get_texture(RID p_render_target) {
	RT_GET_V(p_render_target, RID());
	return rt->texture;
}
