// The board's HTTP side, on the HTTP library: the routes, the limits that make it safe to put on the internet, and
// the page's files served from memory.
//
// Every request is bounded: its headers and body in bytes, each read and write in time, the whole request in time
// (a client that sends a byte now and then is cut off), the requests a client address may make per second, the
// connections it may hold, and the connections waiting for a thread. Beyond a bound the answer is 413, 431, 429 or
// 503 with Retry-After, or the connection is closed.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "board/board_service.hpp"
#include "board/rate_limiter.hpp"

namespace leaper::board {

struct HttpLimits {
  std::size_t maxBody = 2 * 1024 * 1024;
  std::size_t maxHeaderBytes = 16 * 1024;
  std::chrono::milliseconds readTimeout{5000};
  std::chrono::milliseconds writeTimeout{5000};
  // The longest a request may take to arrive whole, headers and body.
  std::chrono::milliseconds requestTime{20000};
  std::chrono::milliseconds keepAliveTimeout{5000};
  std::size_t keepAliveRequests = 100;
  // Threads that serve connections, and connections that may wait for one.
  std::size_t connectionThreads = 64;
  std::size_t connectionQueue = 512;
  std::size_t connectionsPerAddress = 32;
  // Requests per second and in a burst from one address (0: no limit).
  double requestsPerSecond = 20;
  double requestBurst = 40;
};

// A file of the page, held in memory.
struct PageFile {
  std::string contentType;
  std::string bytes;
};
// The page's files: the regular files directly in `folder` and in its folder of script modules (page/) whose names
// are plain (letters, digits, '.', '-', '_') and whose kind the board knows (html, js, mjs, wasm, css, json,
// webmanifest, png, svg, ico: not the build's own text files), read once, by their URL path ("/index.html",
// "/page/runs.js"; "/" is index.html). Throws std::runtime_error when the folder cannot be read.
inline constexpr const char* kPageModules = "page";
std::map<std::string, PageFile> loadPage(const std::filesystem::path& folder);

class HttpServer {
 public:
  HttpServer(BoardService& service, HttpLimits limits, std::map<std::string, PageFile> page = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds to the address and port (0: any free port); the port bound. Throws std::runtime_error when it cannot.
  int bind(const std::string& address, int port);
  // Serves until stop(); on the calling thread.
  void serve();
  // Serves on a thread of its own until stop() or destruction.
  void start();
  void stop();

 private:
  class Server;
  std::unique_ptr<Server> server_;
  std::thread thread_;
};

}  // namespace leaper::board
