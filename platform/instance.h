// Single instance: one running copy of the program per data folder.
//
// At start the program claims the instance lock of its data folder. The first copy gets it and listens
// for requests; a later copy finds the lock held, asks the running copy to raise its window and ends
// (exit code 0):
//
//     plat::CSingleInstance instance(plat::GetDataFolder());
//     if (instance.Claim() == plat::EInstanceClaim::ALREADY_RUNNING) return 0;
//     instance.SetRaiseHandler(plat::RaiseMainWindow);   // the default
//
// The lock is a lock file in the folder (a copy that crashed leaves a stale lock, which the next start
// takes over, as it does a lock that names no running copy of this folder: empty, unreadable, garbage, or a
// folder, pipe or link in its place); the requests arrive on a local socket named after the folder, in
// $XDG_RUNTIME_DIR when set. The raise request is handled on the main thread while it pumps events. Main
// thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace plat {

enum class EInstanceClaim {
    FIRST,            // this copy runs; the lock is held until the object goes
    ALREADY_RUNNING,  // another copy holds the lock and was asked to raise its window
    FAILED,           // the lock could not be made (folder not writable): run without one
};

class CSingleInstance {
public:
    explicit CSingleInstance(const std::string& folder);
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    EInstanceClaim Claim();
    // What a raise request does in the first copy (RaiseMainWindow unless set).
    void SetRaiseHandler(std::function<void()> handler);

private:
    bool bHolderWorksElsewhere();

    struct SState;
    std::unique_ptr<SState> m_state;
};

}  // namespace plat
