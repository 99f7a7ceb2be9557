#include "core/io/remote_filesystem_client.h"

#include "core/io/compression.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/ip.h"
#include "core/io/stream_peer_tcp.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr int FILESYSTEM_CACHE_VERSION = 1;
constexpr int FILESYSTEM_PROTOCOL_VERSION = 1;
constexpr int PASSWORD_LENGTH = 32;

const char *FILES_FOLDER = "remote_filesystem_files";
const char *FILES_CACHE_FILE = "remote_filesystem.cache";

// Longest file name accepted from the server, in UTF-8 bytes.
constexpr uint32_t MAX_FILE_NAME_BYTES = 4096;
// Contents are received in pieces of at most this size, so that a length
// that the server announces is only backed by memory as the bytes arrive.
constexpr int RECEIVE_CHUNK = 1 << 20;
// The read calls take 32-bit sizes.
constexpr uint64_t MAX_FILE_SIZE = 0x7fffffff;

// Writes the bytes to a new file beside `p_path` and renames it over
// `p_path`, so that a failed write leaves the old file whole.
Error write_replacing(const String &p_path, const uint8_t *p_data, int64_t p_size) {
	CharString temp = (p_path + ".XXXXXX").utf8();
	const int fd = ::mkstemp(temp.ptrw());
	if (fd < 0) {
		return ERR_FILE_CANT_OPEN;
	}
	::close(fd);
	const String temp_path = String::utf8(temp.get_data());

	Error err = OK;
	{
		Ref<FileAccess> f = FileAccess::open(temp_path, FileAccess::WRITE, &err);
		if (f.is_valid()) {
			f->store_buffer(p_data, uint64_t(p_size));
			err = f->get_error();
			f->close();
		} else if (err == OK) {
			err = ERR_FILE_CANT_OPEN;
		}
	}
	if (err == OK && ::rename(temp.get_data(), p_path.utf8().get_data()) != 0) {
		err = ERR_FILE_CANT_WRITE;
	}
	if (err != OK) {
		::unlink(temp.get_data());
	}
	return err;
}

// Sends the magic, the protocol version, the password and this platform's
// tags.
void send_header(const Ref<StreamPeerTCP> &p_tcp, const String &p_password) {
	p_tcp->put_u8('O');
	p_tcp->put_u8('R');
	p_tcp->put_u8('F');
	p_tcp->put_u8('S');
	p_tcp->put_32(FILESYSTEM_PROTOCOL_VERSION);

	print_verbose("Remote Filesystem: Sending password");

	uint8_t password[PASSWORD_LENGTH]; // Zero-padded; only the low byte of each character.
	for (int i = 0; i < PASSWORD_LENGTH; i++) {
		password[i] = i < p_password.length() ? uint8_t(p_password[i] & 0xFF) : 0;
	}
	p_tcp->put_data(password, PASSWORD_LENGTH);

	print_verbose("Remote Filesystem: Tags.");
	Vector<String> tags;
	tags.push_back(OS::get_singleton()->get_platform_identifier());
	switch (OS::get_singleton()->get_preferred_texture_format()) {
		case 0: {
			tags.push_back("bptc");
			tags.push_back("s3tc");
		} break;
		case 1: {
			tags.push_back("etc2");
			tags.push_back("astc");
		} break;
		default: {
		} break;
	}

	p_tcp->put_32(tags.size());
	for (int i = 0; i < tags.size(); i++) {
		p_tcp->put_utf8_string(tags[i]);
	}
}

// Reads one file's size and bytes into r_buffer, which grows as the bytes
// arrive, never ahead of them; false when the connection breaks or the size
// is too large.
bool receive_file(const Ref<StreamPeerTCP> &p_tcp, Vector<uint8_t> &r_buffer, uint64_t &r_size) {
	r_size = p_tcp->get_u64();
	if (p_tcp->get_status() != StreamPeerSocket::STATUS_CONNECTED || r_size > MAX_FILE_SIZE) {
		return false;
	}
	int64_t received = 0;
	while (received < int64_t(r_size)) {
		const int64_t piece = MIN(int64_t(r_size) - received, int64_t(RECEIVE_CHUNK));
		if (r_buffer.size() < received + piece) {
			r_buffer.resize(received + piece);
		}
		if (p_tcp->get_data(r_buffer.ptrw() + received, int(piece)) != OK) {
			return false;
		}
		received += piece;
	}
	return true;
}

} // namespace

bool RemoteFilesystemClient::is_safe_file_name(const String &p_path) {
	if (p_path.is_empty() || p_path.begins_with("/") || p_path.contains("\\") || p_path.contains(":/")) {
		return false;
	}
	const Vector<String> parts = p_path.split("/");
	for (const String &part : parts) {
		if (part == "..") {
			return false;
		}
	}
	return true;
}

Vector<RemoteFilesystemClient::FileCache> RemoteFilesystemClient::_load_cache_file() {
	Ref<FileAccess> fa = FileAccess::open(cache_path.path_join(FILES_CACHE_FILE), FileAccess::READ);
	if (fa.is_null()) {
		return Vector<FileCache>(); // No cache, return empty.
	}

	const int version = int(fa->get_line().to_int());
	if (version != FILESYSTEM_CACHE_VERSION) {
		return Vector<FileCache>(); // Version mismatch, ignore everything.
	}

	const String files_path = cache_path.path_join(FILES_FOLDER);

	Vector<FileCache> file_cache;
	while (!fa->eof_reached()) {
		const String l = fa->get_line();
		const Vector<String> fields = l.split("::");
		if (fields.size() != 3) {
			break;
		}
		FileCache fc;
		fc.path = fields[0];
		fc.server_modified_time = uint64_t(fields[1].to_int());
		fc.modified_time = uint64_t(fields[2].to_int());
		if (!is_safe_file_name(fc.path)) {
			continue; // Names outside the mirror folder are never touched.
		}

		const String full_path = files_path.path_join(fc.path);
		if (!FileAccess::exists(full_path)) {
			continue; // File is gone.
		}
		if (FileAccess::get_modified_time(full_path) != fc.modified_time) {
			// Changed locally: remove it so that the server sends it again.
			DirAccess::remove_absolute(full_path);
			continue;
		}
		file_cache.push_back(fc);
	}

	return file_cache;
}

Error RemoteFilesystemClient::_store_file(const String &p_path, const Vector<uint8_t> &p_file, uint64_t &r_modified_time) {
	const String full_path = cache_path.path_join(FILES_FOLDER).path_join(p_path);
	const String base_file_dir = full_path.get_base_dir();

	if (!validated_directories.has(base_file_dir)) {
		// Verify that the folder exists; create it when it does not.
		DirAccess::make_dir_recursive_absolute(base_file_dir);
		validated_directories.insert(base_file_dir);
	}

	const Error err = write_replacing(full_path, p_file.ptr(), p_file.size());
	if (err == ERR_FILE_CANT_OPEN) {
		ERR_FAIL_V_MSG(ERR_FILE_CANT_OPEN, vformat("Unable to open file for writing to remote filesystem cache: '%s'.", p_path));
	}
	if (err != OK) {
		return err;
	}
	r_modified_time = FileAccess::get_modified_time(full_path);
	return OK;
}

Error RemoteFilesystemClient::_remove_file(const String &p_path) {
	return DirAccess::remove_absolute(cache_path.path_join(FILES_FOLDER).path_join(p_path));
}

Error RemoteFilesystemClient::_store_cache_file(const Vector<FileCache> &p_cache) {
	const String full_path = cache_path.path_join(FILES_CACHE_FILE);
	const String base_file_dir = full_path.get_base_dir();
	const Error err = DirAccess::make_dir_recursive_absolute(base_file_dir);
	ERR_FAIL_COND_V_MSG(err != OK && err != ERR_ALREADY_EXISTS, err, vformat("Unable to create base directory to store cache file: '%s'.", base_file_dir));

	String text = String::num_int64(FILESYSTEM_CACHE_VERSION) + "\n";
	for (const FileCache &fc : p_cache) {
		text += fc.path + "::" + String::num_int64(int64_t(fc.server_modified_time)) + "::" + String::num_int64(int64_t(fc.modified_time)) + "\n";
	}
	const CharString utf8 = text.utf8();
	if (write_replacing(full_path, (const uint8_t *)utf8.get_data(), utf8.length()) != OK) {
		ERR_FAIL_V_MSG(ERR_FILE_CANT_OPEN, vformat("Unable to open the remote cache file for writing: '%s'.", full_path));
	}
	return OK;
}

Error RemoteFilesystemClient::synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path) {
	const Error err = _synchronize_with_server(p_host, p_port, p_password, r_cache_path);
	// Cleanup, whatever the result.
	validated_directories.clear();
	cache_path = String();
	return err;
}

void RemoteFilesystemClient::_update_cache_path(String &r_path) {
	r_path = cache_path.path_join(FILES_FOLDER);
}

Error RemoteFilesystemClient::_synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path) {
	{
		Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
		ERR_FAIL_COND_V(dir.is_null(), ERR_UNCONFIGURED);
		// A missing cache folder is made; the files never land in the
		// working directory instead.
		if (dir->change_dir(r_cache_path) != OK) {
			dir->make_dir_recursive(r_cache_path);
			ERR_FAIL_COND_V_MSG(dir->change_dir(r_cache_path) != OK, ERR_FILE_CANT_OPEN, vformat("Cannot use '%s' as the remote filesystem cache folder.", r_cache_path));
		}
		cache_path = dir->get_current_dir();
	}

	const bool literal = IPAddress::is_valid_text(p_host);
	ERR_FAIL_COND_V_MSG(!literal && !IP::get_singleton(), ERR_UNCONFIGURED, "No host-name resolver is available to find the remote filesystem server.");
	IPAddress ip = literal ? IPAddress(p_host) : IP::get_singleton()->resolve_hostname(p_host, IP::TYPE_ANY);
	ERR_FAIL_COND_V_MSG(!ip.is_valid(), ERR_INVALID_PARAMETER, vformat("Unable to resolve remote filesystem server hostname: '%s'.", p_host));
	print_verbose(vformat("Remote Filesystem: Connecting to host %s, port %d.", String(ip), p_port));

	Ref<StreamPeerTCP> tcp_client;
	tcp_client.instantiate();
	Error err = tcp_client->connect_to_host(ip, p_port);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Unable to open connection to remote file server (%s, port %d) failed.", p_host, p_port));

	while (tcp_client->get_status() == StreamPeerSocket::STATUS_CONNECTING) {
		tcp_client->poll();
		OS::get_singleton()->delay_usec(100);
	}

	if (tcp_client->get_status() != StreamPeerSocket::STATUS_CONNECTED) {
		ERR_FAIL_V_MSG(ERR_CANT_CONNECT, vformat("Connection to remote file server (%s, port %d) failed.", p_host, p_port));
	}

	print_verbose("Remote Filesystem: Connection OK.");

	// Connection OK, now send the current file state.
	print_verbose("Remote Filesystem: Sending header");

	send_header(tcp_client, p_password);

	print_verbose("Remote Filesystem: Sending file list");

	const Vector<FileCache> file_cache = _load_cache_file();

	if (file_cache.is_empty()) {
		tcp_client->put_32(0);
	} else {
		String file_cache_text;
		for (const FileCache &fc : file_cache) {
			file_cache_text += fc.path + "::" + String::num_int64(int64_t(fc.server_modified_time)) + "\n";
		}
		const CharString file_cache_utf8 = file_cache_text.utf8();
		const int64_t list_size = file_cache_utf8.length();

		Vector<uint8_t> compressed_buffer;
		compressed_buffer.resize(Compression::get_max_compressed_buffer_size(list_size, Compression::MODE_ZSTD));
		const int64_t compressed_size = Compression::compress(compressed_buffer.ptrw(), (const uint8_t *)file_cache_utf8.get_data(), list_size, Compression::MODE_ZSTD);
		ERR_FAIL_COND_V(compressed_size <= 0, ERR_BUG);
		compressed_buffer.resize(compressed_size);

		tcp_client->put_32(int32_t(list_size));
		tcp_client->put_32(int32_t(compressed_size));
		tcp_client->put_data(compressed_buffer.ptr(), compressed_buffer.size());
	}

	tcp_client->poll();
	ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerSocket::STATUS_CONNECTED, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected after sending header.");

	const uint32_t file_count = tcp_client->get_u32();

	ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerSocket::STATUS_CONNECTED, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected while waiting for file list");

	// Entries are read one at a time, so the count sizes nothing in advance.
	Vector<FileCache> new_file_cache;
	HashSet<String> files_processed;
	for (uint32_t i = 0; i < file_count; i++) {
		const uint32_t name_size = tcp_client->get_u32();
		ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerSocket::STATUS_CONNECTED, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected while waiting for file info.");
		// Names that are too long or that would leave the mirror folder are refused like empty ones.
		ERR_FAIL_COND_V_MSG(name_size == 0 || name_size > MAX_FILE_NAME_BYTES, ERR_CONNECTION_ERROR, "Invalid file name received from remote filesystem.");
		const String file = tcp_client->get_utf8_string(int(name_size));
		ERR_FAIL_COND_V_MSG(!is_safe_file_name(file), ERR_CONNECTION_ERROR, "Invalid file name received from remote filesystem.");
		const uint64_t server_modified_time = tcp_client->get_u64();

		ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerSocket::STATUS_CONNECTED, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected while waiting for file info.");

		FileCache fc;
		fc.path = file;
		fc.server_modified_time = server_modified_time;
		new_file_cache.push_back(fc);

		files_processed.insert(file);
	}

	Vector<FileCache> file_cache_to_store;

	// Get the actual files. As a robustness measure, if the connection is
	// interrupted here, any file not yet received is considered invalid.
	bool server_disconnected = false;
	Vector<uint8_t> file_buffer;
	for (int i = 0; i < new_file_cache.size(); i++) {
		const FileCache &fc = new_file_cache[i];
		if (fc.server_modified_time == 0 || server_disconnected) {
			// File no longer exists, or the server disconnected before it arrived.
			_remove_file(fc.path);
			continue;
		}

		uint64_t file_size = 0;
		const bool read_ok = receive_file(tcp_client, file_buffer, file_size);
		if (!read_ok) {
			ERR_PRINT(vformat("Error retrieving file from remote filesystem: '%s'.", fc.path));
		}

		if (!read_ok || tcp_client->get_status() != StreamPeerSocket::STATUS_CONNECTED) {
			// Connection broken or bugged: remove the file and stop reading.
			_remove_file(fc.path);
			server_disconnected = true;
			continue;
		}

		Vector<uint8_t> contents = file_buffer;
		contents.resize(int64_t(file_size));
		uint64_t modified_time = 0;
		if (_store_file(fc.path, contents, modified_time) != OK) {
			server_disconnected = true;
			continue;
		}

		FileCache stored = fc;
		stored.modified_time = modified_time;
		file_cache_to_store.push_back(stored);
	}

	print_verbose("Remote Filesystem: Updating the cache file.");

	// Keep the files that the server did not mention.
	for (const FileCache &fc : file_cache) {
		if (files_processed.has(fc.path)) {
			continue;
		}
		file_cache_to_store.push_back(fc);
	}

	err = _store_cache_file(file_cache_to_store);
	ERR_FAIL_COND_V_MSG(err != OK, ERR_FILE_CANT_OPEN, "Error writing the remote filesystem file cache.");

	print_verbose("Remote Filesystem: Update success.");

	_update_cache_path(r_cache_path);
	return OK;
}
