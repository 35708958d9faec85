// A keyboard, a scanner or a card reader that types, used at terminal 4 of the demo site with the
// credit simulator as its credit program: at each prompt that shows a pad (the numeric keypad,
// the on-screen keyboard, a card form's keypad, the sign-on dialog's digits, the dialogs' entry
// keypad and their on-screen keys), the answer is typed and ended with the keyboard's Return (as
// a reader ends its code), never touched, and the prompt takes it as it takes the touched Enter:
// the order number, the tender amount, the folio, a swiped and a keyed card's fields, the tip,
// the sign-on code, the count sheet's count, the delivery customer's telephone number and card
// entry, the inventory view's purchase and a dialog's text field. Some cases send the keys in the
// same burst as the touch that brings up their pad. Pictures are kept as pelmora_x_return_*.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

// A prompt answered from the keyboard: what shows while it asks, what is typed, and what shows
// once its Enter was taken.
struct TypedAnswer {
    std::string prompt;
    std::function<bool(const TouchMap&)> asks;
    std::string typed;
    std::function<bool(const TouchMap&)> taken;
    // What shows once the keys are in, before Return (none: Return follows at once).
    std::function<bool(const TouchMap&)> typed_shows = {};
};

class TypedReturnOnX : public PelmoraOnDemoSite {
  protected:
    TypedReturnOnX() { credit_program = true; }

    // Each prompt in turn: once it asks, its answer is typed and Return pressed; the step holds
    // once what follows the prompt shows.
    void answer_in_turn(const std::vector<TypedAnswer>& answers,
                        const std::function<bool(const std::string&)>& before) {
        for (const TypedAnswer& a : answers) {
            SCOPED_TRACE(a.prompt);
            if (before) {
                ASSERT_TRUE(before(a.prompt)) << driver->describe_map();
            }
            ASSERT_TRUE(driver->wait_for(a.asks)) << driver->describe_map();
            ASSERT_TRUE(driver->type(a.typed));
            if (a.typed_shows) {
                ASSERT_TRUE(driver->wait_for(a.typed_shows)) << diagnostics();
            }
            ASSERT_TRUE(driver->press_key("Return"));
            const auto taken = driver->wait_for(a.taken);
            keep_screenshot("pelmora_x_return_" + a.prompt);
            ASSERT_TRUE(taken) << a.prompt << "\n" << diagnostics();
        }
    }

    // A touch on the target and the keys sent with it, in one burst.
    bool touch_and_type(const MapTarget& t, const std::vector<std::string>& keys) {
        const QPoint at = t.rect.center();
        std::vector<std::string> burst{"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()),
                                       "click", "1", "key"};
        burst.insert(burst.end(), keys.begin(), keys.end());
        return x.xdotool(burst).first == 0;
    }

    // Signed on, at the order number prompt with the keypad up.
    bool at_order_number() { return start_to_sign_on() && sign_on(*driver, SaleScript{"1001", "", {}, ""}); }
};

// The numeric keypad's prompt; the entry keypad's own edit (the keypad of the dialogs' forms).
constexpr int kKeypadPrompt = 1312;
constexpr int kEntryPadEdit = 1103;
// The card entry's fields.
constexpr int kEntryNumber = 1387;
constexpr int kEntryExpiry = 1388;
constexpr int kEntryZip = 1389;
// The delivery customer dialog's "EDIT Credit Card", and the card's expiry and zip it shows.
constexpr int kEditCard = 1385;
constexpr int kCustomerExpiry = 1392;
constexpr int kCustomerZip = 1353;
// The program key that shows the preset page's other half.
constexpr int kPageKey = 1020;
// The program key that shows the page's first half; the inventory view's item name, quantity on
// hand, New Purchase and its keypad button.
constexpr int kBackKey = 1019;
constexpr int kItemName = 1039;
constexpr int kOnHand = 1043;
constexpr int kNewPurchase = 1052;
constexpr int kPurchaseKeypad = 1102;
// The credit card form's CVD.
constexpr int kKeyedCvd = 1640;
// The employee editor's card number and long name.
constexpr int kEmployeeCard = 1548;
constexpr int kEmployeeLongName = 1466;
constexpr int kRecordLimitMs = 20000;

bool keypad_up(const TouchMap& m) {
    return m.button_with_id(1050) != nullptr;
}
bool keyboard_up(const TouchMap& m) {
    return m.button_with_id(1080) != nullptr;
}
bool order_number_asked(const TouchMap& m) {
    return field_shows(m, "Enter  Order #");
}

// The keypad's prompt on the tender screen, with the due shown.
bool tender_amount_asked(const TouchMap& m) {
    const MapTarget* p = m.field_with_id(kKeypadPrompt);
    return keypad_up(m) && p != nullptr && p->caption.find("ENTER Amount of this Transaction") != std::string::npos &&
           field_shows(m, "Balance Due     9.69");
}
// Enter is no tender key: it ends the entry, the amount typed goes and the whole due stays, the
// amount asked again (as the keypad's Enter does).
bool tender_amount_ended(const TouchMap& m) {
    return tender_amount_asked(m) && !prompt_has(m, "500") && prompt_has(m, "AMOUNT");
}

// The order number at the keypad, the folio at the on-screen keyboard (the hotel lists the
// room's guests), the card number at the credit card form (a reader's swipe) and the tip at the
// prompt line (its verification box comes).
TEST_F(TypedReturnOnX, EachPromptWithAPadTakesTypedKeysEndedWithReturn) {
    ASSERT_TRUE(at_order_number()) << diagnostics();
    const std::vector<TypedAnswer> room{
        {"order_number", [](const TouchMap& m) { return keypad_up(m) && order_number_asked(m); }, "21",
         [](const TouchMap& m) { return field_shows(m, "Item Entry") && m.key("CLASSIC") != nullptr; }},
        {"folio", [](const TouchMap& m) { return keyboard_up(m) && prompt_has(m, "Enter ID#"); }, "777",
         [](const TouchMap& m) { return prompt_has(m, "Guest 1-8"); }},
    };
    // Before the folio: CLASSIC rung, TOTAL touched, its 9.69 typed and Room touched.
    ASSERT_NO_FATAL_FAILURE(answer_in_turn(room, [&](const std::string& prompt) {
        if (prompt != "folio") return true;
        if (!touch_key(*driver, "CLASSIC") ||
            !driver->wait_for([](const TouchMap& m) { return field_shows(m, "TOTAL     9.69"); }) ||
            !touch_key(*driver, "TOTAL"))
            return false;
        if (!driver->wait_for([](const TouchMap& m) {
                return field_shows(m, "Balance Due     9.69") && m.key("Room") != nullptr;
            }))
            return false;
        return driver->type("969") &&
               driver->wait_for([](const TouchMap& m) { return prompt_has(m, "969"); }) &&
               touch_key(*driver, "Room");
    }));
    // The first guest: the charge posts and the check closes.
    ASSERT_TRUE(driver->type("1"));
    const auto posted = driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kLine1).find("Beep Active - CLEAR") != std::string::npos &&
               m.key("CLEAR") != nullptr;
    });
    ASSERT_TRUE(posted) << driver->describe_map();
    ASSERT_TRUE(touch_key(*driver, "CLEAR"));
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << driver->describe_map();

    ASSERT_TRUE(sign_on(*driver, SaleScript{"1001", "", {}, ""})) << diagnostics();
    const std::vector<TypedAnswer> card{
        {"order_number_2", [](const TouchMap& m) { return keypad_up(m) && order_number_asked(m); }, "22",
         [](const TouchMap& m) { return field_shows(m, "Item Entry") && m.key("CLASSIC") != nullptr; }},
        {"card_number", credit_form_asks_swipe, ";4111111111111111=2512101?", tip_asked},
        {"tip", tip_asked, "200", confirm_box_shown},
    };
    // Before the card: CLASSIC rung, TOTAL and Card touched.
    ASSERT_NO_FATAL_FAILURE(answer_in_turn(card, [&](const std::string& prompt) {
        if (prompt != "card_number") return true;
        return touch_key(*driver, "CLASSIC") &&
               driver->wait_for([](const TouchMap& m) { return field_shows(m, "TOTAL     9.69"); }) &&
               touch_key(*driver, "TOTAL") && driver->wait_for([](const TouchMap& m) {
                   return field_shows(m, "Balance Due     9.69") && m.key("Card") != nullptr;
               }) &&
               touch_key(*driver, "Card");
    }));
}

// The sign-on dialog's code (its digit keys up); the tender screen's amount at the keypad, where
// Return is the keypad's Enter, which tenders nothing: the amount typed goes and the whole due is
// asked for again; a keyed card's fields on the credit card form (its keypad beside them: each
// Return goes on to the next field, whose prompt the form's message line shows, the CVD's back to
// the card number); and the tip at the prompt line. The approved card's line carries the keyed
// number and the tip: 9.69 and 1.00.
TEST_F(TypedReturnOnX, TheSignOnTheTenderAmountAndAKeyedCardTakeTypedKeysEndedWithReturn) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    const std::vector<TypedAnswer> sale{
        {"sign_on_code", [](const TouchMap& m) { return sign_on_dialog_shown(m) && m.button("1", kSignOnDialog); },
         "1001",
         // Signed on: the dialog gone, the order number asked (behind the idle screen's picture
         // banner, while it stays up).
         [](const TouchMap& m) {
             return !sign_on_dialog_shown(m) && (picture_banner_hide(m) != nullptr || order_number_asked(m));
         }},
        {"order_number_3", [](const TouchMap& m) { return keypad_up(m) && order_number_asked(m); }, "24",
         [](const TouchMap& m) { return field_shows(m, "Item Entry") && m.key("CLASSIC") != nullptr; }},
        {"tender_amount", tender_amount_asked, "500", tender_amount_ended,
         [](const TouchMap& m) { return tender_amount_asked(m) && prompt_has(m, "500"); }},
        {"keyed_card_number", [](const TouchMap& m) { return credit_form_says(m, "Enter Card#, ExDate, Zip"); },
         "4111111111111111", [](const TouchMap& m) { return credit_form_says(m, "Enter Expiration MMYY"); }},
        {"keyed_expiry", [](const TouchMap& m) { return credit_form_says(m, "Enter Expiration MMYY"); }, "1230",
         [](const TouchMap& m) { return credit_form_says(m, "Enter Zip Code"); }},
        {"keyed_zip", [](const TouchMap& m) { return credit_form_says(m, "Enter Zip Code"); }, "12345",
         [](const TouchMap& m) { return credit_form_says(m, "Enter CVD Code"); }},
        {"keyed_cvd", [](const TouchMap& m) { return credit_form_says(m, "Enter CVD Code"); }, "123",
         [](const TouchMap& m) { return m.edit_shows(kKeyedCvd, "123") && credit_form_says(m, "Enter CardNbr"); }},
    };
    ASSERT_NO_FATAL_FAILURE(answer_in_turn(sale, [&](const std::string& prompt) {
        if (prompt == "order_number_3") return past_picture_banner(*driver, order_number_asked).has_value();
        if (prompt == "tender_amount") {
            return touch_key(*driver, "CLASSIC") &&
                   driver->wait_for([](const TouchMap& m) { return field_shows(m, "TOTAL     9.69"); }) &&
                   touch_key(*driver, "TOTAL");
        }
        if (prompt == "keyed_card_number") {
            return touch_key(*driver, "Card") && driver->wait_for(credit_form_asks_swipe) &&
                   driver->touch_button("Manual Entry");
        }
        return true;
    }));
    // Post: the keyed card is approved and its tip asked.
    ASSERT_TRUE(driver->touch_button("Post")) << diagnostics();
    const std::vector<TypedAnswer> tip{{"keyed_tip", tip_asked, "100", confirm_box_shown}};
    ASSERT_NO_FATAL_FAILURE(answer_in_turn(tip, {}));
    const auto box = driver->wait_for(confirm_box_shown);
    ASSERT_TRUE(box && driver->touch(*box->button("OK"))) << diagnostics();
    const auto orders = orders_once_posted("TKV_FS: order 000024 posted from terminal 4, 2 lines\n");
    ASSERT_EQ(orders.size(), 1u) << diagnostics();
    ASSERT_EQ(orders[0].lines.size(), 2u) << joined(orders[0].lines);
    const std::string& card = orders[0].lines[1];
    EXPECT_EQ(card.substr(45, 16), "4111111111111111") << card;
    EXPECT_EQ(card.substr(69, 8), "   10.69") << card;
}

// At the order number prompt, Delivery: the customer's telephone number at the keypad, and the
// delivery customer dialog for that customer; its "EDIT Credit Card" opens the card entry with
// the entry keypad beside it, where each Return goes on to the next field as the keypad's Enter
// does (the keypad's prompt names it), and OK gives the dialog the card's expiry and zip.
TEST_F(TypedReturnOnX, TheDeliveryCustomersPhoneAndCardEntryTakeTypedKeysEndedWithReturn) {
    ASSERT_TRUE(at_order_number()) << diagnostics();
    // The card entry with its keypad, whose own edit shows the text of the field it types into.
    const auto entry_at = [](const std::string& pad_shows) {
        return [pad_shows](const TouchMap& m) {
            return m.shows_window("Credit Card Entry") && m.edit_shows(kEntryPadEdit, pad_shows);
        };
    };
    // Return taken as the keypad's Enter: the field keeps what was typed and the keypad has gone
    // on to the next field, whose text its edit shows (the card number's once more after the
    // zip); the form is still up, with no box over it.
    const auto went_on = [](int field, const std::string& typed, const std::string& pad_shows) {
        return [=](const TouchMap& m) {
            return m.shows_window("Credit Card Entry") && m.edit_shows(field, typed) &&
                   m.edit_shows(kEntryPadEdit, pad_shows) && m.button("OK", "Credit Card Entry") != nullptr;
        };
    };
    const std::string number = "4111111111111111";
    const std::vector<TypedAnswer> customer{
        {"delivery_phone", [](const TouchMap& m) { return keypad_up(m) && field_shows(m, "Customer Phone #"); },
         "5551234", [](const TouchMap& m) { return m.shows_window("Delivery History"); }},
        {"entry_card_number", entry_at(""), number, went_on(kEntryNumber, number, "")},
        {"entry_expiry", entry_at(""), "1230", went_on(kEntryExpiry, "1230", "")},
        {"entry_zip", entry_at(""), "12345", went_on(kEntryZip, "12345", number)},
    };
    ASSERT_NO_FATAL_FAILURE(answer_in_turn(customer, [&](const std::string& prompt) {
        if (prompt == "delivery_phone") return touch_key(*driver, "Delivery");
        if (prompt == "entry_card_number") {
            const auto dialog = driver->wait_for([](const TouchMap& m) { return m.control(kEditCard) != nullptr; });
            return dialog && driver->touch(*dialog->control(kEditCard));
        }
        return true;
    }));
    ASSERT_TRUE(driver->touch_button("OK", "Credit Card Entry")) << diagnostics();
    const auto kept = driver->wait_for([](const TouchMap& m) {
        return !m.shows_window("Credit Card Entry") && m.edit_shows(kCustomerExpiry, "1230") &&
               m.edit_shows(kCustomerZip, "12345");
    });
    keep_screenshot("pelmora_x_return_entry_kept");
    ASSERT_TRUE(kept) << driver->describe_map();
}

// The cash count sheet (manager 9999 on order 25, "*Cot" on the burgers page's other half), its
// rows typed at the keypad beside it: three on the 20.00 row and Return show 60.00 on the row
// and as the total, and the sheet goes on to its next row.
TEST_F(TypedReturnOnX, TheCountSheetsCountTakesTypedKeysEndedWithReturn) {
    const SaleScript manager{"9999", "25", {"CLASSIC"}, "Send"};  // CLASSIC: the page is up, nothing rung
    ASSERT_TRUE(start_order(manager)) << diagnostics();
    const auto cot = [](const TouchMap& m) -> const MapTarget* {
        for (const MapTarget& t : m.targets)
            if (t.kind == "button" && t.enabled && t.caption.find("*Cot") != std::string::npos) return &t;
        return nullptr;
    };
    const auto page = touch_program_key(kPageKey, [&](const TouchMap& m) { return cot(m) != nullptr; });
    ASSERT_TRUE(page && driver->touch(*cot(*page))) << diagnostics();
    // The sheet marks the row it asks for; the first two are passed with Return alone.
    const auto row_marked = [](int row) { return [row](const TouchMap& m) { return m.control(1251 + row) != nullptr; }; };
    for (int row = 1; row <= 2; ++row) {
        ASSERT_TRUE(driver->wait_for([&](const TouchMap& m) { return row_marked(row)(m) && keypad_up(m); }))
            << row << "\n" << diagnostics();
        ASSERT_TRUE(driver->press_key("Return"));
    }
    const std::vector<TypedAnswer> count{
        {"count_sheet", [&](const TouchMap& m) { return row_marked(3)(m) && keypad_up(m); }, "3",
         [&](const TouchMap& m) {
             return m.edit_shows(1239, "       3") && m.edit_shows(1250, "   60.00") &&
                    m.edit_shows(1241, "   60.00") && row_marked(4)(m) && !row_marked(3)(m);
         }},
    };
    ASSERT_NO_FATAL_FAILURE(answer_in_turn(count, {}));
}

// The inventory view of CLASSIC (manager 9999 on order 26, "*Vie" on the burgers page's other
// half, then CLASSIC): New Purchase's keypad button touched and 6 and Return sent with the touch,
// in one burst. The keypad takes them whichever widget has the focus: the purchase shows 6 and
// Return goes on past it (the dialog stays, its OK not pressed); OK then takes the purchase, 46
// on hand.
TEST_F(TypedReturnOnX, TheInventoryKeypadTakesKeysTypedWithTheTouchThatBringsIt) {
    const SaleScript manager{"9999", "26", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(manager)) << diagnostics();
    const auto vie = [](const TouchMap& m) -> const MapTarget* {
        for (const MapTarget& t : m.targets)
            if (t.kind == "button" && t.enabled && t.caption.find("*Vie") != std::string::npos) return &t;
        return nullptr;
    };
    const auto other = touch_program_key(kPageKey, [&](const TouchMap& m) { return vie(m) != nullptr; });
    ASSERT_TRUE(other && driver->touch(*vie(*other))) << diagnostics();
    const auto first = touch_program_key(kBackKey, [](const TouchMap& m) { return m.key("CLASSIC") != nullptr; });
    ASSERT_TRUE(first && driver->touch(*first->key("CLASSIC"))) << diagnostics();
    const auto on_hand = [](const std::string& shown) {
        return [shown](const TouchMap& m) {
            return m.edit_shows(kItemName, "CLASSIC BURGER") && m.edit_shows(kOnHand, shown) &&
                   m.button("OK") != nullptr;
        };
    };
    const auto dialog = driver->wait_for(on_hand("      40"));
    ASSERT_TRUE(dialog && dialog->button_with_id(kPurchaseKeypad)) << diagnostics();
    ASSERT_TRUE(touch_and_type(*dialog->button_with_id(kPurchaseKeypad), {"6", "Return"}));
    const auto typed = driver->wait_for([&](const TouchMap& m) {
        return on_hand("      40")(m) && m.edit_shows(kNewPurchase, " 6") && m.edit_with_id(kEntryPadEdit) == nullptr;
    });
    keep_screenshot("pelmora_x_return_inventory_burst");
    ASSERT_TRUE(typed) << diagnostics();
    ASSERT_TRUE(driver->touch(*typed->button("OK"))) << diagnostics();
    const auto taken = driver->wait_for(on_hand("      46"));
    keep_screenshot("pelmora_x_return_inventory_taken");
    ASSERT_TRUE(taken) << diagnostics();
    ASSERT_TRUE(driver->touch(*taken->button("OK"))) << diagnostics();
}

// The employee editor (manager 9999, "Options~#1", "Edit Employee Rcs") with server 1002 chosen:
// his long name touched and typed over in the same burst as the touch that brings up the
// dialog's keys, Return going on to the next field; Accept Changes stores the name.
TEST_F(TypedReturnOnX, ADialogsFieldTypedWithTheTouchThatBringsItsKeysIsTaken) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, SaleScript{"9999", "", {}, ""})) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "Options~#1")) << diagnostics();
    ASSERT_TRUE(driver->touch_button("Edit Employee Rcs")) << diagnostics();
    const auto editor = driver->wait_for([](const TouchMap& m) {
        return m.button("Accept Changes") && m.row("1002") && !m.shows_window("Function CONTROL Dialog");
    });
    ASSERT_TRUE(editor && driver->touch(*editor->row("1002"))) << diagnostics();
    const auto loaded = driver->wait_for([](const TouchMap& m) {
        return m.edit_shows(kEmployeeCard, "1002") && m.control(kEmployeeLongName) != nullptr;
    });
    ASSERT_TRUE(loaded) << diagnostics();
    ASSERT_TRUE(touch_and_type(*loaded->control(kEmployeeLongName), {"S", "M", "I", "T", "H", "space",
                                                                     "J", "O", "H", "N", "Return"}));
    const auto typed = driver->wait_for([](const TouchMap& m) {
        return m.edit_shows(kEmployeeLongName, "SMITH JOHN") && m.button("Q", "Keys") != nullptr;
    });
    keep_screenshot("pelmora_x_return_dialog_keys_burst");
    ASSERT_TRUE(typed) << driver->describe_map();
    ASSERT_TRUE(driver->touch_button("Accept Changes")) << diagnostics();
    EXPECT_TRUE(testsupport::poll_for([&] { return stored_record("191002").substr(22, 10) == "SMITH JOHN"; },
                                      kRecordLimitMs))
        << stored_record("191002");
}

// Room touched and the folio's keys and Return sent with the touch, in one burst: the keyboard
// comes up while they arrive, and the folio is taken whole all the same (the hotel lists its
// guests, and the prompt line never keeps the folio waiting).
TEST_F(TypedReturnOnX, AFolioTypedWithTheTouchThatBringsItsKeyboardIsTaken) {
    const SaleScript s{"1001", "23", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(s) && ring_items(*driver, s) && touch_key(*driver, "TOTAL")) << diagnostics();
    const auto due = driver->wait_for(
        [](const TouchMap& m) { return field_shows(m, "Balance Due     9.69") && m.key("Room") != nullptr; });
    ASSERT_TRUE(due) << driver->describe_map();
    ASSERT_TRUE(driver->type("969") &&
                driver->wait_for([](const TouchMap& m) { return prompt_has(m, "969"); }));
    const auto tender = driver->wait_for([](const TouchMap& m) { return m.key("Room") != nullptr; });
    ASSERT_TRUE(tender);
    const QPoint room = tender->key("Room")->rect.center();
    ASSERT_EQ(x.xdotool({"mousemove", "--sync", std::to_string(room.x()), std::to_string(room.y()), "click",
                         "1", "key", "4", "2", "4", "2", "Return"})
                  .first,
              0);
    const auto guests = driver->wait_for([](const TouchMap& m) { return prompt_has(m, "Guest 1-8"); });
    keep_screenshot("pelmora_x_return_burst");
    ASSERT_TRUE(guests) << driver->describe_map();
    ASSERT_TRUE(driver->type("1"));
    const auto posted = driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kLine1).find("Beep Active - CLEAR") != std::string::npos &&
               m.key("CLEAR") != nullptr;
    });
    ASSERT_TRUE(posted) << driver->describe_map();
    ASSERT_TRUE(touch_key(*driver, "CLEAR"));
    const auto orders = orders_once_posted("TKV_FS: order 000023 posted from terminal 4, 2 lines\n");
    ASSERT_EQ(orders.size(), 1u) << diagnostics();
    std::string folio;
    for (const std::string& l : orders[0].lines)
        if (l.compare(30, 5, "91501") == 0) folio = l.substr(45, 4);
    EXPECT_EQ(folio, "4242") << joined(orders[0].lines);
}

}  // namespace
}  // namespace pos::xtest
