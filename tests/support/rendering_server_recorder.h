#pragma once

// A rendering server for tests: it records each call it receives as one line
// of text, keeps the images of its textures so that they can be read back,
// and answers the queries from fields that a test sets. The operations it
// does not write by hand are recorded as RecordingRenderingServer does.

#include "support/recording_rendering_server.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

class RenderingServerRecorder : public RecordingRenderingServer {
	// Any thread may call a rendering server.
	mutable std::recursive_mutex lock;
	uint64_t next_rid = 100;

	RID _make() { return RID::from_uint64(next_rid++); }
	static std::string _id(RID p_rid) { return std::to_string(p_rid.get_id()); }
	static std::string _size(const Ref<Image> &p_image) {
		return p_image.is_valid() ? std::to_string(p_image->get_width()) + "x" + std::to_string(p_image->get_height()) : "null";
	}

public:
	std::vector<std::string> calls;
	// The image each live texture shows (null for placeholders and external ones).
	std::map<uint64_t, Ref<Image>> textures;

	// Answers of the queries.
	bool changed = false;
	String adapter_name = "Test Adapter";
	List<TextureInfo> texture_rows;
	List<MeshInfo> mesh_rows;
	Vector<FrameTimingArea> timing;
	uint64_t timing_frame = 0;
	RID screen_viewport = RID::from_uint64(7);
	RID screen_texture = RID::from_uint64(8);
	Ref<Image> screen_image;
	bool hdr_2d = false;
	double render_cpu_msec = 0.0;
	double render_gpu_msec = 0.0;
	double setup_cpu_msec = 0.0;

	RID texture_2d_create(const Ref<Image> &p_image) override {
		std::lock_guard<std::recursive_mutex> guard(lock);
		const RID rid = _make();
		textures[rid.get_id()] = p_image;
		calls.push_back("texture_2d_create " + _size(p_image) + " -> " + _id(rid));
		return rid;
	}
	void texture_2d_update(RID p_texture, const Ref<Image> &p_image, int p_layer) override {
		std::lock_guard<std::recursive_mutex> guard(lock);
		textures[p_texture.get_id()] = p_image;
		calls.push_back("texture_2d_update " + _id(p_texture) + " " + _size(p_image) + " " + std::to_string(p_layer));
	}
	RID texture_2d_placeholder_create() override {
		std::lock_guard<std::recursive_mutex> guard(lock);
		const RID rid = _make();
		textures[rid.get_id()] = Ref<Image>();
		calls.push_back("texture_2d_placeholder_create -> " + _id(rid));
		return rid;
	}
	void texture_replace(RID p_texture, RID p_by_texture) override {
		std::lock_guard<std::recursive_mutex> guard(lock);
		textures[p_texture.get_id()] = textures[p_by_texture.get_id()];
		textures.erase(p_by_texture.get_id());
		calls.push_back("texture_replace " + _id(p_texture) + " " + _id(p_by_texture));
	}
	RID texture_external_create(int p_width, int p_height, uint64_t p_external_buffer) override {
		std::lock_guard<std::recursive_mutex> guard(lock);
		const RID rid = _make();
		textures[rid.get_id()] = Ref<Image>();
		calls.push_back("texture_external_create " + std::to_string(p_width) + "x" + std::to_string(p_height) + " " + std::to_string(p_external_buffer) + " -> " + _id(rid));
		return rid;
	}
	uint64_t texture_get_native_handle(RID p_texture, bool p_srgb) const override {
		return p_texture.get_id() + (p_srgb ? 2000 : 1000);
	}
	Ref<Image> texture_2d_get(RID p_texture) const override {
		std::lock_guard<std::recursive_mutex> guard(lock);
		if (p_texture == screen_texture) {
			return screen_image.is_valid() ? Ref<Image>(screen_image->duplicate()) : Ref<Image>();
		}
		auto found = textures.find(p_texture.get_id());
		return found == textures.end() ? Ref<Image>() : found->second;
	}
	void texture_usage_list(List<TextureInfo> *r_info) override {
		*r_info = texture_rows;
	}
	void mesh_usage_list(List<MeshInfo> *r_info) override {
		*r_info = mesh_rows;
	}

	RID viewport_attached_to_screen(int32_t p_window) const override {
		return p_window == 0 ? screen_viewport : RID();
	}
	RID viewport_get_texture(RID p_viewport) const override {
		return p_viewport == screen_viewport ? screen_texture : RID();
	}
	bool viewport_is_using_hdr_2d(RID p_viewport) const override { return hdr_2d; }
	void viewport_set_measure_render_time(RID p_viewport, bool p_enable) override {
		std::lock_guard<std::recursive_mutex> guard(lock);
		calls.push_back("viewport_set_measure_render_time " + _id(p_viewport) + (p_enable ? " true" : " false"));
	}
	double viewport_get_measured_render_time_cpu(RID p_viewport) const override { return render_cpu_msec; }
	double viewport_get_measured_render_time_gpu(RID p_viewport) const override { return render_gpu_msec; }
	double get_frame_setup_time_cpu() const override { return setup_cpu_msec; }

	void set_frame_timing_enabled(bool p_enable) override {
		std::lock_guard<std::recursive_mutex> guard(lock);
		calls.push_back(std::string("set_frame_timing_enabled ") + (p_enable ? "true" : "false"));
	}
	Vector<FrameTimingArea> get_frame_timing() const override { return timing; }
	uint64_t get_frame_timing_frame() const override { return timing_frame; }

	void free_rid(RID p_rid) override {
		std::lock_guard<std::recursive_mutex> guard(lock);
		textures.erase(p_rid.get_id());
		calls.push_back("free_rid " + _id(p_rid));
	}
	void force_sync() override {
		std::lock_guard<std::recursive_mutex> guard(lock); calls.push_back("force_sync"); }
	bool has_changed() const override { return changed; }
	void force_draw(bool p_swap_buffers, double p_frame_step) override {
		std::lock_guard<std::recursive_mutex> guard(lock);
		calls.push_back(std::string("force_draw ") + (p_swap_buffers ? "true " : "false ") + std::to_string(p_frame_step));
	}
	String get_video_adapter_name() const override { return adapter_name; }
};
