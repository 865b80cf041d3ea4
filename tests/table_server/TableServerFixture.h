#pragma once
// A table server on loopback behind the landed request client: the table is
// made with the test's options and the client connected to it; the wire
// server stops serving before the table goes.

#include <memory>

#include "tests/support/RequestClientFixture.h"
#include "localgame/TableServer.h"
#include "tests/table_server/TableTestSupport.h"

namespace localgame {

class TableServerFixture : public testsupport::RequestClientFixture {
protected:
    void SetUp() override {
        RequestClientFixture::SetUp();
        if (HasFatalFailure()) return;
        table_ = std::make_unique<TableServer>(*server_, Options(), clock_);
        BeforeConnecting();
        ConnectDirect();
    }
    void TearDown() override {
        client_.Disconnect();
        server_->StopServing();
        table_.reset();
        RequestClientFixture::TearDown();
    }
    virtual GameOptions Options() = 0;
    // What the table is given before the client comes.
    virtual void BeforeConnecting() {}

    HandClock clock_;
    std::unique_ptr<TableServer> table_;
};

}  // namespace localgame
