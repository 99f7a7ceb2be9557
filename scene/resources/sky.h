#pragma once

// The sky behind an environment: one sky object of the rendering server, with
// the material that draws it, the size of its radiance map and the mode in
// which the server keeps that map up to date.

#include "core/io/resource.h"
#include "core/templates/rid.h"
#include "scene/resources/material.h"

class RenderingServer;

class Sky : public Resource {
	OVCLASS(Sky, Resource);

public:
	// Signed, so that a negative size from a script reads as itself in the
	// report that refuses it.
	enum RadianceSize : int {
		RADIANCE_SIZE_32,
		RADIANCE_SIZE_64,
		RADIANCE_SIZE_128,
		RADIANCE_SIZE_256,
		RADIANCE_SIZE_512,
		RADIANCE_SIZE_1024,
		RADIANCE_SIZE_2048,
		RADIANCE_SIZE_MAX
	};

	enum ProcessMode : int {
		PROCESS_MODE_AUTOMATIC,
		PROCESS_MODE_QUALITY,
		PROCESS_MODE_INCREMENTAL,
		PROCESS_MODE_REALTIME
	};

private:
	RID sky;
	// Whether the constructor made the server's sky (a server existed).
	bool has_server_sky = false;
	ProcessMode process_mode = PROCESS_MODE_AUTOMATIC;
	RadianceSize radiance_size = RADIANCE_SIZE_256;
	Ref<Material> sky_material;

	// The rendering server, or null after reporting that it is missing when
	// this sky had made its server object on it.
	RenderingServer *_server() const;

protected:
	static void _bind_methods();

public:
	// Sends the edge in pixels of the size class; a size outside the table is
	// refused and changes nothing.
	void set_radiance_size(RadianceSize p_size);
	RadianceSize get_radiance_size() const;

	// Any integer is stored and sent as it is.
	void set_process_mode(ProcessMode p_mode);
	ProcessMode get_process_mode() const;

	// Sends the material's RID every time, also when it did not change.
	void set_material(const Ref<Material> &p_material);
	Ref<Material> get_material() const;

	RID get_rid() const override;

	Sky();
	~Sky() override;
};

VARIANT_ENUM_CAST(Sky::RadianceSize)
VARIANT_ENUM_CAST(Sky::ProcessMode)
