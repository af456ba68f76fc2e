// The download workers' manager: workers are created with it, started
// before its first frame, cut down to one when the resources are ready and
// stopped when it goes. Requests go through AddEvent to the shared queue.
#pragma once

#include <memory>
#include <vector>

#include "util/BaseManager.h"
#include "startup/DownloadThread.h"

namespace GameWork {

class ThreadManager : public BaseManager<ThreadManager> {
public:
    float downloadSize = 0;

    void AddEvent(ThreadEvent ev, NotiHandler func);
    // Stops every download worker but the first.
    void CloseOhterTheard();

    int WorkerCount() const { return count; }

    static void bindMembers(engine::ClassBinder<ThreadManager>& b);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Number of live workers; a subclass may start with more.
    int count = 1;

private:
    std::vector<std::unique_ptr<DownloadThread>> threads;
    int eventCount = 0;
};

}  // namespace GameWork
