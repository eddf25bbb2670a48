#pragma once
// A program's main loop for tests and benchmarks: an asio::io_context running on its own thread,
// where the broker framework posts handlers' completion steps and the watchdog's ticks.
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <asio/post.hpp>
#include <future>
#include <thread>

namespace teste {

class LacoPrincipal {
public:
  LacoPrincipal() : trabalho_(asio::make_work_guard(io_)), thread_([this] { io_.run(); }) {}
  ~LacoPrincipal() {
    trabalho_.reset();
    io_.stop();
    thread_.join();
  }
  asio::io_context& Io() { return io_; }

  // Runs f on the loop and returns once it has run: a stop posted and forgotten could still be
  // queued when the test frees the object it stops.
  template <class F>
  void Executar(F&& f) {
    std::promise<void> feito;
    asio::post(io_, [&] {
      try {
        f();
        feito.set_value();
      } catch (...) {
        feito.set_exception(std::current_exception());
      }
    });
    feito.get_future().get();
  }

private:
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> trabalho_;
  std::thread thread_;
};

}  // namespace teste
