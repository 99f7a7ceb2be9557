#include "scene/resources/sky.h"

#include "core/object/class_db_binding.h"
#include "servers/rendering/rendering_server.h"

RenderingServer *Sky::_server() const {
	RenderingServer *rs = RenderingServer::get_singleton();
	if (rs == nullptr && has_server_sky) {
		// The server went away under a live sky: report rather than call it.
		ERR_FAIL_NULL_V(RenderingServer::get_singleton(), nullptr);
	}
	return rs;
}

void Sky::set_radiance_size(RadianceSize p_size) {
	ERR_FAIL_INDEX(p_size, RADIANCE_SIZE_MAX);
	radiance_size = p_size;
	// The server takes the edge in pixels: 32 for the first class, doubling.
	if (RenderingServer *rs = _server()) {
		rs->sky_set_radiance_size(sky, 32 << int(radiance_size));
	}
}

Sky::RadianceSize Sky::get_radiance_size() const {
	return radiance_size;
}

void Sky::set_process_mode(ProcessMode p_mode) {
	process_mode = p_mode;
	if (RenderingServer *rs = _server()) {
		rs->sky_set_mode(sky, RenderingServer::SkyMode(process_mode));
	}
}

Sky::ProcessMode Sky::get_process_mode() const {
	return process_mode;
}

void Sky::set_material(const Ref<Material> &p_material) {
	if (sky_material != p_material) {
		sky_material = p_material;
	}
	// Sent every time, also when the material did not change.
	if (RenderingServer *rs = _server()) {
		rs->sky_set_material(sky, sky_material.is_valid() ? sky_material->get_rid() : RID());
	}
}

Ref<Material> Sky::get_material() const {
	return sky_material;
}

RID Sky::get_rid() const {
	return sky;
}

void Sky::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_radiance_size"), &Sky::set_radiance_size);
	ClassDB::bind_method(D_METHOD("get_radiance_size"), &Sky::get_radiance_size);
	ClassDB::bind_method(D_METHOD("set_process_mode"), &Sky::set_process_mode);
	ClassDB::bind_method(D_METHOD("get_process_mode"), &Sky::get_process_mode);
	ClassDB::bind_method(D_METHOD("set_material"), &Sky::set_material);
	ClassDB::bind_method(D_METHOD("get_material"), &Sky::get_material);

	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "sky_material", PROPERTY_HINT_RESOURCE_TYPE, "PanoramaSkyMaterial,ProceduralSkyMaterial,PhysicalSkyMaterial,ShaderMaterial"), "set_material", "get_material");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "process_mode", PROPERTY_HINT_ENUM, "Automatic,High-Quality,High-Quality Incremental,Real-Time"), "set_process_mode", "get_process_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "radiance_size", PROPERTY_HINT_ENUM, "32,64,128,256,512,1024,2048"), "set_radiance_size", "get_radiance_size");

	BIND_ENUM_CONSTANT(RADIANCE_SIZE_32);
	BIND_ENUM_CONSTANT(RADIANCE_SIZE_64);
	BIND_ENUM_CONSTANT(RADIANCE_SIZE_128);
	BIND_ENUM_CONSTANT(RADIANCE_SIZE_256);
	BIND_ENUM_CONSTANT(RADIANCE_SIZE_512);
	BIND_ENUM_CONSTANT(RADIANCE_SIZE_1024);
	BIND_ENUM_CONSTANT(RADIANCE_SIZE_2048);
	BIND_ENUM_CONSTANT(RADIANCE_SIZE_MAX);

	BIND_ENUM_CONSTANT(PROCESS_MODE_AUTOMATIC);
	BIND_ENUM_CONSTANT(PROCESS_MODE_QUALITY);
	BIND_ENUM_CONSTANT(PROCESS_MODE_INCREMENTAL);
	BIND_ENUM_CONSTANT(PROCESS_MODE_REALTIME);
}

Sky::Sky() {
	// A new server sky already has the radiance size 256, the automatic mode
	// and no material, which are this resource's defaults: nothing else is sent.
	// Made without a rendering server (a tool path, the class defaults), the
	// sky keeps its settings on this side only and sends nothing.
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		sky = rs->sky_create();
		has_server_sky = true;
	}
}

Sky::~Sky() {
	if (!has_server_sky) {
		return;
	}
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	RenderingServer::get_singleton()->free_rid(sky);
}
