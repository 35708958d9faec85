// The totals that posting reaches through queues::TotalsHooks: the flash totals in memory and the
// non-resettable totals in NONSET.tkv. The program wires one object into the server context.
#pragma once

#include "fileserver/business/totals/flash_totals.h"
#include "fileserver/business/totals/nonset_totals.h"
#include "fileserver/service/queues/business_hooks.h"

namespace pos::biz {

// The overrides hand their arguments on unchanged, so limits, return values and the treatment of
// unknown categories are decided in flash_ and nonset_.
class BusinessTotals : public queues::TotalsHooks {
  public:
    explicit BusinessTotals(queues::ServerContext& ctx);

    // Gives access to flsram, which is not part of the hooks. Until it has loaded the categories,
    // the up_ calls find none and return 0.
    FlashTotals& flash() { return flash_; }
    NonsetTotals& nonset() { return nonset_; }

    // category6 must have six readable characters: the category search looks at the last one as
    // well as at the start.
    int up_facil(int facility, const char* category6, std::int32_t units, std::int32_t amount1,
                 std::int32_t amount2) override {
        return flash_.up_facil(facility, category6, units, amount1, amount2);
    }
    int up_loc(int location, const char* category6, std::int32_t units, std::int32_t amount1,
               std::int32_t amount2) override {
        return flash_.up_loc(location, category6, units, amount1, amount2);
    }
    int up_serv(int server, const char* category6, std::int32_t units, std::int32_t amount1,
                std::int32_t amount2) override {
        return flash_.up_serv(server, category6, units, amount1, amount2);
    }
    int get_flash_totals(int kind, int number, int category, std::int32_t* units, std::int32_t* amount1,
                         std::int32_t* amount2) override {
        return flash_.get_flash_totals(kind, number, category, units, amount1, amount2);
    }
    // Drops the rows but keeps the category list.
    void free_flash_totals() override { flash_.free_flash_totals(); }
    void dump_flash_totals() override;
    int assign_nonset_number(char* field4) override { return nonset_.assign_nonset_number(field4); }
    int update_nonset_totals(int mode, const std::uint8_t* record) override {
        return nonset_.update_nonset_totals(mode, record);
    }
    bool sync_totals() override { return nonset_.sync(); }
    bool totals_sync_on_any_thread() const override { return nonset_.sync_on_any_thread(); }

  private:
    // Held by reference, so the context has to outlive this object.
    queues::ServerContext& ctx_;
    // Its alert callback captures this, so the object has to stay at the address where it was
    // built.
    FlashTotals flash_;
    NonsetTotals nonset_;
};

}  // namespace pos::biz
