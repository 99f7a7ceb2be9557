#pragma once

// A mesh drawn many times with per-instance transforms, colours and data.
//
// What exists so far: the rendering server's multimesh, created with the
// resource and freed with it; get_rid is its handle. The instance buffers
// and properties come with the mesh subsystem.

#include "core/io/resource.h"

class MultiMesh : public Resource {
	OVCLASS(MultiMesh, Resource);
	OVRES_BASE_EXTENSION("multimesh");

	RID multimesh;

public:
	virtual RID get_rid() const override;

	MultiMesh();
	~MultiMesh();
};
