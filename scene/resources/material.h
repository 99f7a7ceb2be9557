#pragma once

// The base of every material resource. Only the type exists so far: canvas
// items hold one and send its RID to the rendering server.

#include "core/io/resource.h"

class Material : public Resource {
	OVCLASS(Material, Resource);
	OVRES_BASE_EXTENSION("material");

public:
	Material();
	~Material() override;
};
