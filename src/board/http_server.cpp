// The routes and the limits, on the HTTP library's server. The library reads and parses the requests; the board
// gives it the stream it reads from (which holds every request to its bytes and its time), the queue of
// connections (which is bounded), and checks each request's address and headers before anything else is read.
#include "board/http_server.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SANITIZE_THREAD__)
// The HTTP library is Debian's, built without the thread sanitizer: its function-local statics are read by a
// second connection's thread through the guard check the compiler inlined there, which the sanitizer cannot see,
// so it reports the library's copies and compares of them as races. What the library calls is left unreported;
// the board's own code stays checked.
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libcpp-httplib.so\n"; }
#endif

namespace leaper::board {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What every answer carries: no script, style or frame from elsewhere, no framing by another site, no guessing of
// types, no referrer sent on.
const httplib::Headers& securityHeaders() {
  static const httplib::Headers headers{
      {"Content-Security-Policy",
       "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
       "img-src 'self' data:; connect-src 'self'; worker-src 'self'; manifest-src 'self'; object-src 'none'; "
       "base-uri 'none'; form-action 'self'; frame-ancestors 'none'"},
      {"X-Content-Type-Options", "nosniff"},
      {"X-Frame-Options", "DENY"},
      {"Referrer-Policy", "no-referrer"},
      {"Cross-Origin-Resource-Policy", "same-origin"},
  };
  return headers;
}

int waitFor(int fd, short events, milliseconds timeout) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int n = ::poll(&p, 1, static_cast<int>(std::max<milliseconds::rep>(0, timeout.count())));
    if (n >= 0 || errno != EINTR) return n;
  }
}

std::string peerAddress(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
  char host[NI_MAXHOST] = "";
  if (::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
    return {};
  return host;
}

// The socket of one connection, read through a buffer, each request within its bytes and its time: a request that
// goes past them reads as a closed connection.
class LimitedStream final : public httplib::Stream {
 public:
  LimitedStream(int fd, const HttpLimits& limits, std::string address)
      : fd_(fd), limits_(limits), address_(std::move(address)) {}

  void startRequest() {
    budget_ = limits_.maxBody + limits_.maxHeaderBytes + 1024;
    deadline_ = Clock::now() + limits_.requestTime;
  }
  // Whether the next request has begun to arrive within `timeout`, looking every 100 ms whether to go on.
  bool awaitRequest(milliseconds timeout, const std::function<bool()>& goOn) {
    if (start_ < end_) return true;
    for (auto left = timeout; left.count() > 0 && goOn(); left -= milliseconds(100))
      if (waitFor(fd_, POLLIN, std::min(left, milliseconds(100))) != 0) return true;
    return false;
  }

  bool is_readable() const override { return start_ < end_ || waitFor(fd_, POLLIN, readWait()) > 0; }
  bool is_writable() const override { return waitFor(fd_, POLLOUT, limits_.writeTimeout) > 0; }

  ssize_t read(char* into, size_t size) override {
    if (start_ == end_ && !fill()) return -1;
    const std::size_t n = std::min(size, end_ - start_);
    std::copy_n(buffer_.data() + start_, n, into);
    start_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* from, size_t size) override {
    if (!is_writable()) return -1;
    ssize_t n;
    do n = ::send(fd_, from, size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n;
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = address_;
    port = 0;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip.clear();
    port = 0;
  }
  socket_t socket() const override { return fd_; }

 private:
  milliseconds readWait() const {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline_ - Clock::now());
    return std::max(milliseconds(0), std::min(left, limits_.readTimeout));
  }
  bool fill() {
    if (budget_ == 0 || Clock::now() >= deadline_) return false;
    start_ = end_ = 0;
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer_.data(), std::min(buffer_.size(), budget_), MSG_DONTWAIT);
      if (n > 0) {
        end_ = static_cast<std::size_t>(n);
        budget_ -= end_;
        return true;
      }
      if (n == 0) return false;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      if (waitFor(fd_, POLLIN, readWait()) <= 0) return false;
    }
  }

  int fd_;
  const HttpLimits& limits_;
  std::string address_;
  std::array<char, 8192> buffer_{};
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  std::size_t budget_ = 0;
  Clock::time_point deadline_{};
};

// A short answer written straight to a socket, without reading the request, and the connection closed.
void refuseConnection(int fd, int status, std::string_view reason, bool block) {
  const std::string body = std::string(reason) + "\n";
  std::string response = "HTTP/1.1 " + std::to_string(status) + " " +
                         (status == 429 ? "Too Many Requests" : "Service Unavailable") +
                         "\r\nRetry-After: 1\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  (void)::send(fd, response.data(), response.size(), MSG_NOSIGNAL | (block ? 0 : MSG_DONTWAIT));
  ::shutdown(fd, SHUT_WR);
  if (block) {
    // What the client sent is read (a little, briefly) so that closing does not reset the answer away.
    char sink[4096];
    for (int i = 0; i < 16 && waitFor(fd, POLLIN, milliseconds(100)) > 0; ++i)
      if (::recv(fd, sink, sizeof sink, 0) <= 0) break;
  }
  ::close(fd);
}

// The connections waiting for a thread, a bounded queue; the one that finds it full is refused at once, on the
// accepting thread (which is the only one that enqueues).
class ConnectionQueue final : public httplib::TaskQueue {
 public:
  ConnectionQueue(std::size_t threads, std::size_t length) : length_(length) {
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
  }
  ~ConnectionQueue() override { shutdown(); }

  void enqueue(std::function<void()> fn) override {
    {
      const std::lock_guard guard(lock_);
      if (queue_.size() < length_) {
        queue_.push_back(std::move(fn));
        wake_.notify_one();
        return;
      }
    }
    overflowing_ = std::this_thread::get_id();
    fn();
    overflowing_ = std::thread::id();
  }
  void shutdown() override {
    {
      const std::lock_guard guard(lock_);
      if (stopping_) return;
      stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }
  // Whether the calling thread is refusing a connection that found the queue full.
  bool refusing() const { return overflowing_.load() == std::this_thread::get_id(); }

 private:
  void work() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock guard(lock_);
        wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        fn = std::move(queue_.front());
        queue_.pop_front();
      }
      fn();
    }
  }

  const std::size_t length_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::atomic<std::thread::id> overflowing_{};
  std::vector<std::thread> threads_;
};

std::string_view typeOf(const std::string& name) {
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
  };
  for (const auto& [extension, type] : kTypes)
    if (name.size() > extension.size() && name.ends_with(extension)) return type;
  return {};
}

// Reads the plain files of the kinds the board serves directly in `folder` into `page`, under `prefix`.
void readPageFolder(const std::filesystem::path& folder, const std::string& prefix,
                    std::map<std::string, PageFile>& page) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    const bool plain = !name.empty() && name[0] != '.' &&
                       name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") ==
                           std::string::npos;
    const std::string_view type = typeOf(name);
    if (!plain || type.empty() || !entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.eof() && in.fail()) throw std::runtime_error("cannot read the page's file " + entry.path().string());
    page[prefix + name] = PageFile{std::string(type), std::move(bytes)};
  }
  if (error) throw std::runtime_error("cannot read the page's folder " + folder.string() + ": " + error.message());
}

}  // namespace

std::map<std::string, PageFile> loadPage(const std::filesystem::path& folder) {
  std::map<std::string, PageFile> page;
  readPageFolder(folder, "/", page);
  // The page's script is made of modules in its folder page/; no other folder of the build is served.
  if (std::filesystem::is_directory(folder / kPageModules)) readPageFolder(folder / kPageModules, "/page/", page);
  if (const auto index = page.find("/index.html"); index != page.end()) page["/"] = index->second;
  return page;
}

class HttpServer::Server final : public httplib::Server {
 public:
  Server(BoardService& service, HttpLimits limits, std::map<std::string, PageFile> page)
      : service_(service),
        limits_(limits),
        page_(std::move(page)),
        requests_(limits.requestsPerSecond, limits.requestBurst) {
    new_task_queue = [this] {
      auto* queue = new ConnectionQueue(limits_.connectionThreads, limits_.connectionQueue);
      queue_.store(queue);
      return queue;
    };
    set_payload_max_length(limits_.maxBody);
    // An answer is written in pieces (status line and headers, then the body): none waits for the last one's ack.
    set_tcp_nodelay(true);
    set_default_headers(securityHeaders());
    set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) { return screen(req, res); });
    routes();
  }

 private:
  void send(httplib::Response& res, Answer answer, bool cache = false) {
    res.status = answer.status;
    for (auto& [name, value] : answer.headers) res.set_header(name, value);
    res.set_header("Cache-Control", cache ? "no-cache" : "no-store");
    res.set_content(std::move(answer.body), answer.contentType);
  }
  void refuse(httplib::Response& res, int status, std::string message, std::string retryAfter = {}) {
    Answer answer{status, "text/plain; charset=utf-8", std::move(message) + "\n"};
    if (!retryAfter.empty()) answer.headers.emplace_back("Retry-After", retryAfter);
    // The body, if any, is not read: the connection cannot carry another request.
    answer.headers.emplace_back("Connection", "close");
    send(res, std::move(answer));
  }

  // Before the body is read: the client's rate, and the size of the headers.
  HandlerResponse screen(const httplib::Request& req, httplib::Response& res) {
    std::size_t headerBytes = req.method.size() + req.target.size();
    for (const auto& [name, value] : req.headers) headerBytes += name.size() + value.size() + 4;
    if (headerBytes > limits_.maxHeaderBytes) {
      refuse(res, 431, "the request's headers are larger than " + std::to_string(limits_.maxHeaderBytes) + " bytes");
      return HandlerResponse::Handled;
    }
    if (const auto decision = requests_.take(req.remote_addr); !decision.allowed) {
      refuse(res, 429, "too many requests from this address: slow down",
             std::to_string(std::max<long long>(1, decision.retryAfter.count())));
      return HandlerResponse::Handled;
    }
    return HandlerResponse::Unhandled;
  }

  void routes() {
    Post("/runs", [this](const httplib::Request& req, httplib::Response& res) {
      send(res, service_.submit(req.body, req.has_param("name") ? req.get_param_value("name") : std::string()));
    });
    Get("/top", [this](const httplib::Request& req, httplib::Response& res) { send(res, service_.top(queryOf(req))); });
    Get("/daily",
        [this](const httplib::Request& req, httplib::Response& res) { send(res, service_.daily(queryOf(req))); });
    Get("/board", [this](const httplib::Request&, httplib::Response& res) { send(res, service_.tablesPage()); });
    Get("/runs/([^/]+)", [this](const httplib::Request& req, httplib::Response& res) {
      send(res, service_.recording(req.matches[1].str()));
    });
    // The page's files, from memory: a request's path is only looked up, never made into a file's path.
    Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      const auto file = page_.find(req.path);
      if (file == page_.end()) return send(res, Answer{404, "text/plain; charset=utf-8", "not found\n"});
      res.set_header("Cache-Control", "no-cache");
      res.set_content(file->second.bytes, file->second.contentType);
    });
  }

  static Query queryOf(const httplib::Request& req) { return Query(req.params.begin(), req.params.end()); }

  // A connection, from the queue: refused whole when the queue was full or its address holds too many; otherwise
  // its requests, one after another while it keeps the connection, each within its limits.
  bool process_and_close_socket(socket_t fd) override {
    if (const auto* queue = queue_.load(); queue && queue->refusing()) {
      refuseConnection(fd, 503, "the board is busy: try again shortly", false);
      return true;
    }
    const std::string address = peerAddress(fd);
    struct Hold {
      Server& server;
      const std::string& address;
      bool held;
      ~Hold() {
        const std::lock_guard guard(server.connectionsLock_);
        if (held && --server.connections_[address] == 0) server.connections_.erase(address);
      }
    } hold{*this, address, false};
    {
      const std::lock_guard guard(connectionsLock_);
      auto& count = connections_[address];
      hold.held = count < limits_.connectionsPerAddress;
      if (hold.held) ++count;
      else if (count == 0) connections_.erase(address);
    }
    if (!hold.held) {
      refuseConnection(fd, 429, "too many connections from this address", true);
      return true;
    }
    LimitedStream stream(fd, limits_, address);
    bool closed = false;
    const auto running = [this] { return svr_sock_ != INVALID_SOCKET; };
    for (std::size_t left = limits_.keepAliveRequests; left > 0 && !closed && running(); --left) {
      if (!stream.awaitRequest(left == limits_.keepAliveRequests ? limits_.readTimeout : limits_.keepAliveTimeout,
                               running))
        break;
      stream.startRequest();
      if (!process_request(stream, left == 1, closed, nullptr)) break;
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    return true;
  }

  BoardService& service_;
  const HttpLimits limits_;
  const std::map<std::string, PageFile> page_;
  RateLimiter requests_;
  std::atomic<ConnectionQueue*> queue_{nullptr};
  std::mutex connectionsLock_;
  std::unordered_map<std::string, std::size_t> connections_;
};

HttpServer::HttpServer(BoardService& service, HttpLimits limits, std::map<std::string, PageFile> page)
    : server_(std::make_unique<Server>(service, limits, std::move(page))) {}

HttpServer::~HttpServer() {
  stop();
  if (thread_.joinable()) thread_.join();
}

int HttpServer::bind(const std::string& address, int port) {
  const int bound = port == 0 ? server_->bind_to_any_port(address) : (server_->bind_to_port(address, port) ? port : -1);
  if (bound <= 0) throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port) + ": " +
                                           std::string(std::strerror(errno)));
  return bound;
}

void HttpServer::serve() { server_->listen_after_bind(); }

void HttpServer::start() {
  thread_ = std::thread([this] { serve(); });
  // stop() only stops a server that has begun to listen.
  for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(milliseconds(1));
}

void HttpServer::stop() { server_->stop(); }

}  // namespace leaper::board
