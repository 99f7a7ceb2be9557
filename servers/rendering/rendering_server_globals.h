#pragma once

// The static pointers through which the renderer's parts find each other.
// The rendering server front end fills them once in init_renderer(), before
// any call reaches them, and clears them at shutdown; afterwards they are
// read without a lock on any thread.

class RendererCanvasCull;
class RendererViewport;
class RenderingMethod;
class RendererCameraAttributes;
class RendererCompositor;
class RendererUtilities;
class RendererLightStorage;
class RendererMaterialStorage;
class RendererMeshStorage;
class RendererParticlesStorage;
class RendererTextureStorage;
class RendererGI;
class RendererFog;
class RendererCanvasRender;

class RenderingServerGlobals {
public:
	// True while the server runs on a thread of its own (the pump task).
	static bool threaded;

	static RendererUtilities *utilities;
	static RendererLightStorage *light_storage;
	static RendererMaterialStorage *material_storage;
	static RendererMeshStorage *mesh_storage;
	static RendererParticlesStorage *particles_storage;
	static RendererTextureStorage *texture_storage;
	static RendererGI *gi;
	static RendererFog *fog;
	static RendererCameraAttributes *camera_attributes;
	static RendererCanvasRender *canvas_render;
	static RendererCompositor *rasterizer;

	static RendererCanvasCull *canvas;
	static RendererViewport *viewport;
	static RenderingMethod *scene;
};

using RSG = RenderingServerGlobals;
