/*
 * Replaces sending with storing: the caller and `sent` share ownership of the same request object,
 * so completing it through `sent` reaches the caller too.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/net/http.h"

// Keeps every request sent; the test completes them.
class RecordingTransport : public engine::HttpTransport {
 public:
  std::shared_ptr<engine::HttpRequest> Send(engine::HttpMethod method, std::string url) override {
    sent.push_back(std::make_shared<engine::HttpRequest>(method, std::move(url)));
    return sent.back();
  }
  std::vector<std::shared_ptr<engine::HttpRequest>> sent;
};
