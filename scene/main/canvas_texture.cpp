#include "scene/main/canvas_item.h"

#include "core/object/class_db_binding.h"

// Placeholder bodies until they are written.

void CanvasTexture::_bind_methods() {}

void CanvasTexture::set_diffuse_texture(const Ref<Texture2D> &p_diffuse) {}
Ref<Texture2D> CanvasTexture::get_diffuse_texture() const { return diffuse_texture; }
void CanvasTexture::set_normal_texture(const Ref<Texture2D> &p_normal) {}
Ref<Texture2D> CanvasTexture::get_normal_texture() const { return normal_texture; }
void CanvasTexture::set_specular_texture(const Ref<Texture2D> &p_specular) {}
Ref<Texture2D> CanvasTexture::get_specular_texture() const { return specular_texture; }
void CanvasTexture::set_specular_color(const Color &p_color) {}
Color CanvasTexture::get_specular_color() const { return specular_color; }
void CanvasTexture::set_specular_shininess(real_t p_shininess) {}
real_t CanvasTexture::get_specular_shininess() const { return specular_shininess; }
void CanvasTexture::set_texture_filter(CanvasItem::TextureFilter p_filter) {}
CanvasItem::TextureFilter CanvasTexture::get_texture_filter() const { return texture_filter; }
void CanvasTexture::set_texture_repeat(CanvasItem::TextureRepeat p_repeat) {}
CanvasItem::TextureRepeat CanvasTexture::get_texture_repeat() const { return texture_repeat; }
RID CanvasTexture::get_rid() const { return canvas_texture; }
int CanvasTexture::get_width() const { return 1; }
int CanvasTexture::get_height() const { return 1; }
bool CanvasTexture::is_pixel_opaque(int p_x, int p_y) const { return false; }
bool CanvasTexture::has_alpha() const { return false; }
Ref<Image> CanvasTexture::get_image() const { return Ref<Image>(); }

CanvasTexture::CanvasTexture() {}

CanvasTexture::~CanvasTexture() {}
